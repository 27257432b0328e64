// The graph window: a larger plot of the current page with its own full-scale selector, page
// and step buttons, print button and cursor readout.
#pragma once

#include "core/fullscale.h"
#include "core/pagecommands.h"
#include "core/sharedstate.h"

#include <array>
#include <QWidget>

class ChartView;
class QComboBox;
class QLabel;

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

    QComboBox *Combo1() const { return m_combo; }
    QLabel *label(const QString &objectName) const;
    // What the printed graph shows beside the plot: the seventeen scale captions top to
    // bottom (the zero label in the middle) and the three page numbers, as they stand now.
    QStringList scaleCaptions() const;
    QStringList pageNumberCaptions() const;
    QWidget *Picture1() const;
    // Where the cursor readout (Line1, Label1..3) lives, in drawing-area coordinates.
    QWidget *drawingArea() const;

    // YRange from the text read as a number (400 when it gives no usable scale) and the
    // sixteen axis captions; no redraw.
    void SetGraphScale(const QString &text);
    // Asks for the plot to be drawn anew from the shared state.
    void RedrawGraph();
    // The full-scale of Combo1 applied here only, for a scale passed from the live panel.
    void applyPassedFullScale();
    // The user's choice: applied here, then offered to the live panel through fullScaleChosen.
    void applyFullScale();
    // The next smaller or larger list entry, then applyFullScale; nothing at all at the ends,
    // and a typed text stays as it is.
    void stepFullScale(ScaleStep step);
    // The three page numbers under the plot: pageStart, +49 and +99.
    void setPageLabels(int pageStart);

Q_SIGNALS:
    void fullScaleChosen(const QString &text);
    void pageCommand(PageCommand command);
    void printRequested();

protected:
    // Home, Page Up, Page Down and End page both charts while this window is active.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLabels();
    void buildButtons();
    void buildReadout();
    void showReading(int reading);

    SharedState &m_state;
    QComboBox *m_combo = nullptr;
    ChartView *m_plot = nullptr;
    std::array<QLabel *, 16> m_axisLabels{}; // Label8 elements 0..7, then 9..16
    QLabel *m_zeroLabel = nullptr;           // Label6
    std::array<QLabel *, 3> m_pageLabels{};  // numlabel1_0..2
    std::array<QLabel *, 3> m_readout{};     // Label1 (function), Label2 (data), Label3 (time)
};
