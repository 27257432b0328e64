// The live panel's line for standing alarms: in the light blue band along the panel's top,
// which no element of the panel uses, shown only while an alarm stands.
#pragma once

#include "core/alarmrules.h"

#include <QLabel>
#include <QList>

class AlarmStrip : public QLabel
{
    Q_OBJECT
public:
    // Its place on the live panel: between the band's dark lines at rows 3 and 23.
    static constexpr QRect kPlace{4, 4, 489, 19};

    explicit AlarmStrip(QWidget *panel);

    // What stands now (which input, which limit, since when); hidden when nothing does.
    void showStanding(const QList<AlarmEvent> &standing);
    // Something the user should know while alarms stand, such as notifications not reaching the
    // desktop; empty for none.
    void setNote(const QString &note);
    QString fullText() const { return m_full; }

private:
    void refresh();

    QList<AlarmEvent> m_standing;
    QString m_note;
    QString m_full;
};
