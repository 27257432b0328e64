/*
 * Builds the alarm limits dialog from the current settings, one widget for each setting.
 * settings() reads the widgets back into a new AlarmSettings. Nothing is stored in the meantime,
 * so the result reflects whatever the widgets hold when it is called. The caller reads it once
 * exec has accepted.
 */
#include "alarmdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Every number box shows one decimal and speeds up while its arrows are held.
QDoubleSpinBox *NumberBox(const QString &name, double low, double high, const QString &suffix)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(low, high);
    box->setDecimals(1);
    box->setSuffix(suffix);
    box->setAccelerated(true);
    return box;
}

} // namespace

AlarmDialog::AlarmDialog(const AlarmSettings &current, std::optional<TemperatureUnit> shownUnit,
                         const QString &notice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AlarmDialog"));
    setWindowTitle(QStringLiteral("Alarm limits"));
    auto *grid = new QGridLayout;
    // Each limit is a check box with its number box in the next column, range -1000 to 10000. The
    // box is enabled only while the check box is ticked, both at start and through toggled.
    const auto limitRow = [&](int row, int column, const QString &name, const QString &caption,
                              const AlarmLimit &limit) {
        LimitRow out{new QCheckBox(caption), NumberBox(name, -1000, 10000, QString())};
        out.on->setObjectName(name + QStringLiteral("On"));
        out.on->setChecked(limit.on);
        out.value->setValue(limit.value);
        out.value->setEnabled(limit.on);
        connect(out.on, &QCheckBox::toggled, out.value, &QWidget::setEnabled);
        grid->addWidget(out.on, row, column);
        grid->addWidget(out.value, row, column + 1);
        return out;
    };
    grid->addWidget(new QLabel(QStringLiteral("Main reading")), 0, 0);
    // Row 0 holds the main reading and row 1 the second. Columns 1 and 2 take the high limit, and
    // columns 3 and 4 the low one.
    m_mainHigh =
        limitRow(0, 1, QStringLiteral("mainHigh"), QStringLiteral("above"), current.main.high);
    m_mainLow =
        limitRow(0, 3, QStringLiteral("mainLow"), QStringLiteral("below"), current.main.low);
    grid->addWidget(new QLabel(QStringLiteral("Second reading")), 1, 0);
    m_secondHigh =
        limitRow(1, 1, QStringLiteral("secondHigh"), QStringLiteral("above"), current.second.high);
    m_secondLow =
        limitRow(1, 3, QStringLiteral("secondLow"), QStringLiteral("below"), current.second.low);

    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("unit"));
    for (const TemperatureUnit unit :
         {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit, TemperatureUnit::Kelvin})
        m_unit->addItem(TemperatureUnitSign(unit), int(unit));
    // The limits' own unit comes first, then the unit shown now, then Celsius. With no stored unit
    // and the meter showing Fahrenheit, Fahrenheit is selected. findData matches the enum value
    // kept as each item's data.
    m_unit->setCurrentIndex(
        m_unit->findData(int(current.unit.value_or(shownUnit.value_or(TemperatureUnit::Celsius)))));
    grid->addWidget(new QLabel(QStringLiteral("Limits in")), 2, 0);
    grid->addWidget(m_unit, 2, 1, 1, 2);

    // From no delay up to 86400 seconds, which is one day.
    m_delay = NumberBox(QStringLiteral("delay"), 0, 86400, QStringLiteral(" s"));
    m_delay->setValue(current.delaySeconds);
    m_delay->setToolTip(
        QStringLiteral("An alarm rises once the reading has been beyond its limit this long."));
    grid->addWidget(new QLabel(QStringLiteral("Delay")), 3, 0);
    grid->addWidget(m_delay, 3, 1, 1, 2);
    m_hysteresis = NumberBox(QStringLiteral("hysteresis"), 0, 1000, QString());
    m_hysteresis->setValue(current.hysteresis);
    m_hysteresis->setToolTip(
        QStringLiteral("An alarm falls once the reading is back inside its limit by this much."));
    grid->addWidget(new QLabel(QStringLiteral("Hysteresis")), 4, 0);
    grid->addWidget(m_hysteresis, 4, 1, 1, 2);
    m_sound = new QCheckBox(QStringLiteral("Sound when an alarm rises"));
    m_sound->setObjectName(QStringLiteral("sound"));
    m_sound->setChecked(current.sound);
    // Spans all five grid columns, so it sits under both limit pairs.
    grid->addWidget(m_sound, 5, 0, 1, 5);

    auto *about = new QLabel(
        QStringLiteral("OL on a reading with a limit on is an alarm of its own (open "
                       "thermocouple). A reading in another unit is compared in that unit."));
    about->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(about);
    // The notice label exists only when there is something to tell, and its object name lets it be
    // found by name.
    if (!notice.isEmpty()) {
        auto *warning = new QLabel(notice);
        warning->setObjectName(QStringLiteral("notice"));
        warning->setWordWrap(true);
        layout->addWidget(warning);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// A limit that is switched off still returns the value in its box, with on set to false.
AlarmSettings AlarmDialog::settings() const
{
    const auto limit = [](const LimitRow &row) {
        return AlarmLimit{row.on->isChecked(), row.value->value()};
    };
    AlarmSettings out;
    out.main = {limit(m_mainHigh), limit(m_mainLow)};
    out.second = {limit(m_secondHigh), limit(m_secondLow)};
    // The result always carries a unit, even when the settings passed in had none.
    out.unit = static_cast<TemperatureUnit>(m_unit->currentData().toInt());
    out.delaySeconds = m_delay->value();
    out.hysteresis = m_hysteresis->value();
    out.sound = m_sound->isChecked();
    return out;
}
