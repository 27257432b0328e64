// A desktop notification service for tests: registers org.freedesktop.Notifications on the
// session bus it is given (DBUS_SESSION_BUS_ADDRESS) and writes each notification it is sent
// as one JSON line on standard output. "ready" is the first line, once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cstdio>

// Exported with all its slots on the Notifications interface; each slot is one method a client
// calls over the bus.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        // A nonzero replacesId keeps its id; otherwise ids count up from 1, so the first three new
        // notifications get 1, 2 and 3.
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        const QJsonObject told{
            {"id", int(id)},
            {"app", appName},
            {"replaces", int(replacesId)},
            {"icon", appIcon},
            {"summary", summary},
            {"body", body},
            {"actions", QJsonValue::fromVariant(actions)},
            {"urgency", hints.value(QStringLiteral("urgency")).toInt()},
            {"category", hints.value(QStringLiteral("category")).toString()},
            {"timeout", expireTimeout},
        };
        // Flushed at once because stdout into a pipe is buffered, and a test reading the lines
        // would otherwise wait for them.
        std::printf("%s\n", QJsonDocument(told).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // QtDBus sends non-const reference arguments back as extra reply values, so the caller gets
    // the name, vendor, version and spec version.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notifyservice");
    }
    // Closing is accepted and ignored; nothing is written.
    void CloseNotification(uint) {}

private:
    uint m_lastId = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationService service;
    // The object is on the bus before the name is taken, so a client that sees the name can
    // already call it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notifyservice: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Printed only after both steps succeed, so a test waiting for ready knows its calls will
    // reach this process.
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "notifyservice.moc"
