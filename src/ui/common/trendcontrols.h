// The trend controls both chart windows share: the full-scale box with its step buttons, the
// page buttons and page keys, and the readout of the reading under the pointer. Each window
// gives its own places, pictures and scale rule; what the controls do is the same.
#pragma once

#include "core/fullscale.h"
#include "core/pagecommands.h"
#include "core/sharedstate.h"

#include <array>
#include <functional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <span>

class ChartView;
class QComboBox;
class QLabel;
class QWidget;

class TrendControls : public QObject
{
    Q_OBJECT
public:
    // How a window reads a full-scale text and captions its axis (top to bottom, zero apart).
    struct ScaleRule
    {
        std::function<int(const QString &text)> fullScaleFor;
        std::function<QStringList(int fullScale)> axisCaptions;
    };
    struct PageButton
    {
        const char *name; // objectName
        QRect geometry;   // an empty size: the button's own
        QImage raised;
        QImage pressed; // null: no pressed look
        QImage lit;     // null: never lit
        const char *accessibleName;
        const char *toolTip;
        PageCommand command;
    };
    struct StepButton
    {
        const char *name; // objectName
        QPoint at;
        ScaleStep step;
    };

    // Home, Page Up, Page Down and End page the charts while `window` has the focus.
    TrendControls(SharedState &state, ScaleRule rule, QWidget *window);

    // The window's parts, made or handed over in the window's own stacking order.
    void addFullScaleBox(const QRect &geometry);
    void addPageButtons(std::span<const PageButton> buttons);
    void addStepButtons(std::span<const StepButton> buttons);
    void setChart(ChartView *chart);
    void setAxisLabels(const QList<QLabel *> &labels);
    // Where the reading under the pointer is shown: its function, data with unit, and time.
    void setReadout(QLabel *function, QLabel *data, QLabel *time);

    QComboBox *fullScaleBox() const { return m_box; }
    QString fullScaleText() const;

    // The text shown in the box, the scale and the axis captions set from it; no redraw.
    void setFullScale(const QString &text);
    // A full scale passed from the other window: set here and the chart redrawn; not passed on.
    void takeFullScale(const QString &text);
    // The user's choice in the box: applied here, then offered to the other window.
    void applyFullScale();
    // The next smaller or larger list entry, then applyFullScale; nothing at all at the ends,
    // and a typed text stays as it is.
    void stepFullScale(ScaleStep step);

Q_SIGNALS:
    void fullScaleChosen(const QString &text);
    void pageCommand(PageCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyText(const QString &text);
    void showReading(int reading);

    SharedState &m_state;
    ScaleRule m_rule;
    QWidget *m_window;
    QComboBox *m_box = nullptr;
    ChartView *m_chart = nullptr;
    QList<QLabel *> m_axisLabels;
    std::array<QLabel *, 3> m_readout{}; // function, data, time
};
