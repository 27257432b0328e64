/*
 * Ties one window's trend controls to the shared state and its chart. The add and set calls make
 * or take the parts. addFullScaleBox must come before any full-scale call, because all of them
 * read m_box. setChart must come before setReadout, which connects the chart's readoutChanged. A
 * full-scale text goes through applyText into m_state.YRange and the axis captions, then the chart
 * is redrawn. Only applyFullScale emits fullScaleChosen, so a scale taken from the other window is
 * not sent back. Page buttons and page keys both end in pageCommand.
 */
#include "trendcontrols.h"

#include "buttonartwork.h"
#include "chartview.h"
#include "fullscalecombo.h"
#include "pressbutton.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

TrendControls::TrendControls(SharedState &state, ScaleRule rule, QWidget *window)
    : m_state(state), m_rule(std::move(rule)), m_window(window)
{
    // The filter on the window is what turns its page keys into page commands.
    window->installEventFilter(this);
}

void TrendControls::addFullScaleBox(const QRect &geometry)
{
    m_box = MakeFullScaleCombo(m_window, geometry);
    // Only a pick from the list is a user's choice; texts set by code do not come here.
    connect(m_box, &QComboBox::activated, this, &TrendControls::applyFullScale);
}

void TrendControls::addPageButtons(std::span<const PageButton> buttons)
{
    for (const PageButton &entry : buttons) {
        auto *button = new PressButton(m_window);
        button->setPictures(entry.raised, entry.pressed);
        if (!entry.lit.isNull()) button->setLitPicture(entry.lit);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setAccessibleName(QString::fromLatin1(entry.accessibleName));
        button->setToolTip(QString::fromLatin1(entry.toolTip));
        // An empty size means the button takes its own size hint at the given top-left corner.
        button->setGeometry(entry.geometry.isEmpty()
                                ? QRect(entry.geometry.topLeft(), button->sizeHint())
                                : entry.geometry);
        // The command is copied into the lambda, so the connection keeps no reference into the
        // caller's span.
        const PageCommand command = entry.command;
        connect(button, &PressButton::clicked, this,
                [this, command] { Q_EMIT pageCommand(command); });
    }
}

void TrendControls::addStepButtons(std::span<const StepButton> buttons)
{
    for (const StepButton &entry : buttons) {
        const bool smaller = entry.step == ScaleStep::Smaller;
        const QString name = QStringLiteral("%1 full scale").arg(smaller ? u"smaller" : u"larger");
        auto *button = new PressButton(m_window);
        button->setObjectName(QString::fromLatin1(entry.name));
        // Each direction has its own pair of pictures, raised and then pressed.
        button->setPictures(ScaleArrowPicture(smaller ? 2 : 4), ScaleArrowPicture(smaller ? 3 : 1));
        button->setFramed(true);
        button->setAccessibleName(name);
        button->setToolTip(name);
        button->setGeometry(QRect(entry.at, button->sizeHint()));
        const ScaleStep step = entry.step;
        connect(button, &PressButton::clicked, this, [this, step] { stepFullScale(step); });
    }
}

void TrendControls::setChart(ChartView *chart)
{
    m_chart = chart;
}

void TrendControls::setAxisLabels(const QList<QLabel *> &labels)
{
    m_axisLabels = labels;
}

void TrendControls::setReadout(QLabel *function, QLabel *data, QLabel *time)
{
    m_readout = {function, data, time};
    connect(m_chart, &ChartView::readoutChanged, this, &TrendControls::showReading);
}

QString TrendControls::fullScaleText() const
{
    return m_box->currentText();
}

void TrendControls::applyText(const QString &text)
{
    // YRange is set first, because the captions are built from it.
    m_state.YRange = m_rule.fullScaleFor(text);
    const QStringList captions = m_rule.axisCaptions(m_state.YRange);
    // captions.value gives an empty text to any label beyond the end of the rule's list.
    for (int k = 0; k < m_axisLabels.size(); ++k)
        m_axisLabels[k]->setText(captions.value(k));
}

void TrendControls::setFullScale(const QString &text)
{
    // The box shows the text before it is applied, so the box, the scale and the captions agree.
    ShowFullScaleText(m_box, text);
    applyText(text);
}

void TrendControls::takeFullScale(const QString &text)
{
    setFullScale(text);
    m_chart->redraw();
}

void TrendControls::applyFullScale()
{
    const QString text = m_box->currentText();
    applyText(text);
    m_chart->redraw();
    Q_EMIT fullScaleChosen(text);
}

void TrendControls::stepFullScale(ScaleStep step)
{
    const std::optional<QString> next = StepFullScale(m_box->currentText(), step);
    // No next entry, at either end of the list, means no change, no redraw and no signal.
    if (!next) return;
    // When the step gives the text already shown, the box is left untouched, but the scale is
    // still applied, redrawn and offered.
    if (*next != m_box->currentText()) ShowFullScaleText(m_box, *next);
    applyFullScale();
}

void TrendControls::showReading(int reading)
{
    const auto [function, data, time] = m_readout;
    // Only a positive reading is looked up. Zero or a negative reading clears all three boxes.
    if (reading > 0) {
        const DataRecord &record = m_state.record(reading);
        function->setText(record.FuncText);
        // The data and its unit are joined with nothing between them.
        data->setText(record.DataText + record.UnitText);
        time->setText(record.TimeText);
    } else {
        for (QLabel *box : m_readout)
            box->clear();
    }
}

bool TrendControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<PageCommand> command = PageCommandForKey(key->key());
        // The keypad modifier is ignored, so the keypad's page keys count too. A key with any
        // other modifier is passed on.
        if (command && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Q_EMIT pageCommand(*command);
            // Returning true ends the key event here.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
