// Alarms told on the desktop: a notification sent to org.freedesktop.Notifications on the
// session bus for each rise, replaced by a quieter one when the alarm falls.
#pragma once

#include "core/alarmrules.h"

#include <optional>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    // `busAddress` empty: the user's session bus. Nothing is connected before the first use.
    explicit DesktopNotifier(QString busAddress = {}, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Sent without waiting for an answer.
    void notify(const AlarmEvent &event);
    // Asks whether a notification service answers, so that its absence is told before the
    // first alarm.
    void probe();

    // Why notifications cannot be sent; empty while none failed.
    QString problem() const { return m_problem; }

Q_SIGNALS:
    // Once: no session bus, or no notification service on it. The program goes on.
    void unavailable(const QString &reason);

private:
    bool connected();
    void send(const QString &method, const QList<QVariant> &arguments,
              std::optional<int> alarmKey = std::nullopt);
    void failed(const QString &reason);

    QString m_address;
    std::optional<QDBusConnection> m_bus;
    QString m_connectionName;
    QHash<int, uint> m_shown; // the notification of each standing alarm, by reading and kind
    QString m_problem;
};
