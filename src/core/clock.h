// Where the program takes the current date and time from; tests fix it.
#pragma once

#include <QDateTime>

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime when) : m_when(std::move(when)) {}
    QDateTime now() const override { return m_when; }
    void set(const QDateTime &when) { m_when = when; }
    void advanceSeconds(int seconds) { m_when = m_when.addSecs(seconds); }

private:
    QDateTime m_when;
};
