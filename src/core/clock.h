// Where the program takes the current date and time from; tests fix it.
#pragma once

#include <QDateTime>

#include <limits>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // When something happened that long ago (a reading that waited in a queue).
    virtual QDateTime ago(qint64 nsecs) const { return now().addMSecs(-(nsecs / 1'000'000)); }
};

class SystemClock final : public Clock
{
public:
    // Local time carries the local offset from UTC, looked up once a minute: a conversion to
    // local time for every reading asks the C library to check the zone file every time, at
    // 53 readings a second. Zones change their offset on whole minutes only.
    QDateTime now() const override
    {
        const qint64 utc = QDateTime::currentMSecsSinceEpoch();
        const qint64 minute = utc / 60000;
        if (minute != m_minute) {
            m_offset =
                QDateTime::fromMSecsSinceEpoch(minute * 60000, Qt::LocalTime).offsetFromUtc();
            m_minute = minute;
        }
        return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, m_offset);
    }

private:
    mutable qint64 m_minute = std::numeric_limits<qint64>::min();
    mutable int m_offset = 0;
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime when) : m_when(std::move(when)) {}
    QDateTime now() const override { return m_when; }
    // A fixed clock stands still: whatever happened, happened at its time.
    QDateTime ago(qint64) const override { return m_when; }
    void set(const QDateTime &when) { m_when = when; }
    void advanceSeconds(int seconds) { m_when = m_when.addSecs(seconds); }

private:
    QDateTime m_when;
};
