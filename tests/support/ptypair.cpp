/*
 * Opens, unlocks and names a pseudo-terminal master so a program can open the slave path while the
 * test writes and reads on the master. Any failing step closes the master and leaves it at -1,
 * which write and read take as nothing to do.
 */
#include "ptypair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        closeMaster();
        return;
    }
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        closeMaster();
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw on the master side, so every byte value passes untouched.
    termios tio{};
    if (::tcgetattr(m_master, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_master, TCSANOW, &tio);
    }
}

PtyPair::~PtyPair()
{
    closeMaster();
}

bool PtyPair::write(const QByteArray &bytes)
{
    if (m_master < 0) return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop resumes after what was taken until
        // all are written.
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray PtyPair::read(int timeoutMs)
{
    QByteArray out;
    if (m_master < 0) return out;
    pollfd pfd{m_master, POLLIN, 0};
    int wait = timeoutMs;
    // The first wait is timeoutMs; after each chunk it drops to 50 ms, so read returns once the
    // program falls quiet.
    while (::poll(&pfd, 1, wait) > 0 && (pfd.revents & POLLIN)) {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
        wait = 50; // gather what follows closely, then return
    }
    return out;
}

void PtyPair::closeMaster()
{
    if (m_master >= 0) ::close(m_master);
    // Reset to -1 so the destructor after closeMaster closes nothing twice.
    m_master = -1;
}
