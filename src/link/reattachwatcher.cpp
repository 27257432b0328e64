/*
 * Waits for a remembered serial device to come back after it vanished, polling once a second.
 * identityOf gives the stable name of an opened port, which remember stores while stopping any
 * wait. startWaiting starts the timer only when an identity is held, and each tick runs lookOnce.
 * lookOnce resolves the identity, checks for a character device and emits deviceBack. It does not
 * stop the timer, so deviceBack repeats every tick until remember or stop is called.
 */
#include "reattachwatcher.h"

#include "portnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <sys/stat.h>

namespace {

bool IsCharacterDevice(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

ReattachWatcher::ReattachWatcher(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(kWatchIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ReattachWatcher::lookOnce);
}

QString ReattachWatcher::identityOf(const QString &portName, const QString &devicePath) const
{
    // Canonical paths are compared on both sides, so a by-id link pointing at the device through
    // any chain of links matches.
    const QString device =
        QFileInfo(devicePath.isEmpty() ? portName : devicePath).canonicalFilePath();
    if (!device.isEmpty()) {
        const QDir byId(m_byIdRoot);
        const QStringList links =
            byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &link : links) {
            const QString path = byId.filePath(link);
            if (QFileInfo(path).isSymLink() && QFileInfo(path).canonicalFilePath() == device)
                return path;
        }
    }
    return portName;
}

void ReattachWatcher::remember(const QString &identity)
{
    m_timer->stop();
    m_identity = identity;
}

void ReattachWatcher::startWaiting()
{
    if (m_identity.isEmpty()) return;
    m_timer->start();
}

void ReattachWatcher::stop()
{
    m_timer->stop();
    m_identity.clear();
}

bool ReattachWatcher::isWaiting() const
{
    return m_timer->isActive();
}

bool ReattachWatcher::lookOnce()
{
    // A direct call outside a wait does nothing and is not counted.
    if (!isWaiting() || m_identity.isEmpty()) return false;
    ++m_looks;
    // A by-id identity starts with "/", so it comes back unchanged; a "COMn" identity maps to its
    // ttyS path.
    const QString path = ResolvePortDevice(m_identity);
    if (path.isEmpty() || !IsCharacterDevice(path)) return false;
    Q_EMIT deviceBack(m_identity);
    return true;
}
