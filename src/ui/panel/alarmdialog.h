// The alarm limits dialog: a high and a low limit for each reading, each on or off, their unit,
// the delay, the hysteresis and the sound.
#pragma once

#include "core/alarmrules.h"

#include <optional>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

class AlarmDialog : public QDialog
{
    Q_OBJECT
public:
    // `shownUnit`: the unit the meter shows now, chosen when the limits have none yet.
    // `notice`: what keeps alarms from being told in full (no notification service), or empty.
    AlarmDialog(const AlarmSettings &current, std::optional<TemperatureUnit> shownUnit,
                const QString &notice, QWidget *parent = nullptr);

    AlarmSettings settings() const;

private:
    struct LimitRow
    {
        QCheckBox *on = nullptr;
        QDoubleSpinBox *value = nullptr;
    };
    LimitRow m_mainHigh, m_mainLow, m_secondHigh, m_secondLow;
    QComboBox *m_unit = nullptr;
    QDoubleSpinBox *m_delay = nullptr;
    QDoubleSpinBox *m_hysteresis = nullptr;
    QCheckBox *m_sound = nullptr;
};
