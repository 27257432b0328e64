// Where the program takes the current date and time from; tests fix it. A clock is read from
// the link's reader thread (arrival times) as well as the window thread.
#pragma once

#include <QDateTime>

#include <atomic>
#include <mutex>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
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
        // The minute and its offset in one word, so two threads never pair them wrongly.
        qint64 known = m_minuteAndOffset.load(std::memory_order_relaxed);
        if (known >> kOffsetBits != minute) {
            const int offset =
                QDateTime::fromMSecsSinceEpoch(minute * 60000, Qt::LocalTime).offsetFromUtc();
            known = (minute << kOffsetBits) | qint64(offset + kOffsetBias);
            m_minuteAndOffset.store(known, std::memory_order_relaxed);
        }
        const int offset = int(known & ((qint64(1) << kOffsetBits) - 1)) - kOffsetBias;
        return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset);
    }

private:
    static constexpr int kOffsetBits = 20; // offsets lie within a day: +-86400 s
    static constexpr int kOffsetBias = 1 << 19;
    mutable std::atomic<qint64> m_minuteAndOffset{-1};
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime when) : m_when(std::move(when)) {}
    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_when;
    }
    void set(const QDateTime &when)
    {
        std::lock_guard lock(m_mutex);
        m_when = when;
    }
    void advanceSeconds(int seconds)
    {
        std::lock_guard lock(m_mutex);
        m_when = m_when.addSecs(seconds);
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_when;
};
