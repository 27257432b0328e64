/*
 * Sends alarm rises and falls to the desktop notification service over D-Bus. The bus is opened on
 * the first send. notify builds the Notify call and send posts it without waiting. A rise's reply
 * carries the notification's id, kept in m_shown by alarm key, so the matching fall replaces that
 * notification. Every failure goes through failed, which reports only the first.
 */
#include "desktopnotifier.h"

#include "core/alarmtexts.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The urgency hint's levels.
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;

// Packs reading and kind into one hash key: reading 1 with kind 2 gives 1*8+2 = 10.
int AlarmKey(const AlarmEvent &event)
{
    return int(event.reading) * 8 + int(event.kind);
}

} // namespace

DesktopNotifier::DesktopNotifier(QString busAddress, QObject *parent)
    : QObject(parent), m_address(std::move(busAddress))
{
}

DesktopNotifier::~DesktopNotifier()
{
    // Only a connection opened by address has a name; the shared session bus is left open.
    if (!m_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(m_connectionName);
}

bool DesktopNotifier::connected()
{
    if (!m_bus) {
        if (m_address.isEmpty()) {
            m_bus = QDBusConnection::sessionBus();
        } else {
            // The object's address in the name keeps two notifiers on one bus address from sharing
            // a connection.
            m_connectionName = QStringLiteral("vantrel-notifier-%1").arg(quintptr(this));
            m_bus = QDBusConnection::connectToBus(m_address, m_connectionName);
        }
    }
    if (m_bus->isConnected()) return true;
    const QString why = m_bus->lastError().message();
    failed(QStringLiteral("no session bus to send desktop notifications over") +
           (why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
    return false;
}

void DesktopNotifier::notify(const AlarmEvent &event)
{
    const int key = AlarmKey(event);
    // A rise opens a new notification (id 0); a fall takes the rise's id out of m_shown, or 0 when
    // none came back.
    const uint replaces = event.rises ? 0 : m_shown.take(key);
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(event.rises ? kCritical : kNormal)},
        {QStringLiteral("category"), QStringLiteral("device.error")},
        {QStringLiteral("desktop-entry"), QStringLiteral("vantrel")},
    };
    // insert overwrites the category above, so a fall is filed as plain device.
    if (!event.rises) hints.insert(QStringLiteral("category"), QStringLiteral("device"));
    // The expiry -1 leaves the timeout to the server; only a rise passes its key, so only its id
    // is stored.
    send(QStringLiteral("Notify"),
         {QStringLiteral("vantrel"), replaces, QStringLiteral("vantrel"), AlarmSummary(event),
          AlarmBody(event), QStringList(), hints, -1},
         event.rises ? std::optional<int>(key) : std::nullopt);
}

void DesktopNotifier::probe()
{
    send(QStringLiteral("GetServerInformation"), {});
}

void DesktopNotifier::send(const QString &method, const QList<QVariant> &arguments,
                           std::optional<int> alarmKey)
{
    if (!connected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    call.setArguments(arguments);
    // Never waited for on the window thread: the answer comes as an event.
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, alarmKey](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    failed(QStringLiteral("no desktop notification service answers on the "
                                          "session bus (%1)")
                               .arg(reply.errorMessage()));
                    return;
                }
                // Notify answers with the new notification's id first.
                if (alarmKey && !reply.arguments().isEmpty())
                    m_shown.insert(*alarmKey, reply.arguments().constFirst().toUInt());
            });
}

void DesktopNotifier::failed(const QString &reason)
{
    if (!m_problem.isEmpty()) return;
    m_problem = reason;
    Q_EMIT unavailable(reason);
}
