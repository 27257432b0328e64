// The graph window: a larger plot of the current page with its own full-scale selector, page
// and step buttons, print button and cursor readout.
#pragma once

#include "core/fullscale.h"
#include "core/pagecommands.h"
#include "core/sharedstate.h"
#include "ui/common/trendcontrols.h"

#include <array>
#include <QPointer>
#include <QWidget>

class ChartView;
class QComboBox;
class QLabel;
class QMenu;

class GraphForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 818;
    static constexpr int kClientHeight = 562;

    explicit GraphForm(SharedState &state, QWidget *parent = nullptr);
    ~GraphForm() override;

    // Centres the window on the screen of `over` (or its own), shows it and brings it to the
    // front.
    void showCentered(const QWidget *over = nullptr);

    TrendControls &trend() { return m_trend; }
    QLabel *label(const QString &objectName) const;
    // What the printed graph shows beside the plot: the seventeen scale captions top to
    // bottom (the zero label in the middle) and the three page numbers, as they stand now.
    QStringList scaleCaptions() const;
    QStringList pageNumberCaptions() const;
    QWidget *Picture1() const;
    // Where the cursor readout (Line1, Label1..3) lives, in drawing-area coordinates.
    QWidget *drawingArea() const;

    // Asks for the plot to be drawn anew from the shared state.
    void RedrawGraph();
    // The three page numbers under the plot: pageStart, +49 and +99.
    void setPageLabels(int pageStart);
    // The program's further commands, shown on a right-click of the plot.
    void setCommandMenu(QMenu *menu);

Q_SIGNALS:
    void printRequested();

private:
    void buildLabels();
    void buildButtons();
    void buildReadout();

    SharedState &m_state;
    // Gone before the child widgets, which still report while they are destroyed (a box with
    // the focus reports a choice, a plot tracking the pointer hides its readout).
    TrendControls m_trend;
    ChartView *m_plot = nullptr;
    QPointer<QMenu> m_commandMenu;
    QList<QLabel *> m_axisLabels;           // Label8 elements 0..7, then 9..16
    QLabel *m_zeroLabel = nullptr;          // Label6
    std::array<QLabel *, 3> m_pageLabels{}; // numlabel1_0..2
};
