// The graph window: a larger plot of the current page with its own full-scale selector, page
// and step buttons, print button and (hidden) cursor readout elements.
#pragma once

#include "core/sharedstate.h"

#include <QWidget>

class QComboBox;
class QLabel;
class GraphPlot;

class GraphForm : public QWidget
{
    Q_OBJECT
public:
    // What pageCommand carries; the newest-page buttons (centre and end) both send NewestPage.
    enum PageCommand
    {
        FirstPage = 0,
        PreviousPage = 1,
        NewestPage = 2,
        NextPage = 3
    };
    // What scaleStep carries.
    enum ScaleStep
    {
        SmallerScale = -1,
        LargerScale = 1
    };

    static constexpr int kClientWidth = 818;
    static constexpr int kClientHeight = 562;

    explicit GraphForm(SharedState &state, QWidget *parent = nullptr);
    ~GraphForm() override;

    // Centres the window on its screen, shows it and brings it to the front.
    void showCentered();

    QComboBox *Combo1() const { return m_combo; }
    QLabel *label(const QString &objectName) const;
    QWidget *Picture1() const;
    // Where the cursor readout (Line1, Label1..3) lives, in drawing-area coordinates.
    QWidget *drawingArea() const;

    // YRange from the text read as a number (400 when it gives no usable scale) and the
    // sixteen axis captions; no redraw.
    void SetGraphScale(const QString &text);
    // Asks for the plot to be drawn anew from the shared state.
    void RedrawGraph();
    // The full-scale of Combo1 applied here only; never passed on.
    void Combo1_Clicktwo();
    // As Combo1_Clicktwo, then offers the text to the other chart through fullScaleChosen.
    void Combo1_Click();
    // The three page numbers under the plot: pageStart, +49 and +99.
    void setPageLabels(int pageStart);

Q_SIGNALS:
    void fullScaleChosen(const QString &text);
    void pageCommand(int command);
    void scaleStep(int step);
    void printRequested();

private:
    void buildLabels();
    void buildButtons();
    void buildReadout();

    SharedState &m_state;
    QComboBox *m_combo = nullptr;
    GraphPlot *m_plot = nullptr;
};
