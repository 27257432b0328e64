// Remembers the opened device by a name that survives unplugging (its /dev/serial/by-id link,
// else the name the user opened) and, once it has vanished, says when that device is back.
#pragma once

#include <QObject>
#include <QString>

class QTimer;

class ReattachWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWatchIntervalMs = 1000; // never looks more often than this

    explicit ReattachWatcher(QObject *parent = nullptr);

    // Where the stable links live; tests point this at a fake tree.
    void setByIdRoot(const QString &byIdRoot) { m_byIdRoot = byIdRoot; }
    QString byIdRoot() const { return m_byIdRoot; }

    // The stable name of an opened port: the by-id link that points at its device, else the
    // name as it was opened.
    QString identityOf(const QString &portName, const QString &devicePath) const;

    // A port was opened: the identity to look for should it vanish. Stops any waiting.
    void remember(const QString &identity);
    QString identity() const { return m_identity; }

    // The device vanished: look for its identity about once a second.
    void startWaiting();
    // The user disconnected or chose another port: forget it.
    void stop();
    bool isWaiting() const;

    // One look: true (and deviceBack emitted) when the remembered device is there again.
    bool lookOnce();
    int looks() const { return m_looks; } // looks taken while waiting, since the start

Q_SIGNALS:
    // The remembered device exists again; portName is what to open.
    void deviceBack(const QString &portName);

private:
    QString m_byIdRoot = QStringLiteral("/dev/serial/by-id");
    QString m_identity;
    QTimer *m_timer = nullptr;
    int m_looks = 0;
};
