// A pseudo-terminal pair for tests: the slave path is what the program opens, the master is
// the test's end of the line.
#pragma once

#include <QByteArray>
#include <QString>

class PtyPair
{
public:
    PtyPair();  // opens a raw master and its slave path; isValid() says whether it worked
    ~PtyPair(); // closes the master
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Writes all bytes to the master (the program reads them from the slave).
    bool write(const QByteArray &bytes);
    // Reads what the program sent, waiting up to timeoutMs for at least one byte.
    QByteArray read(int timeoutMs = 2000);
    // Closes the master: for the program the device goes away.
    void closeMaster();

private:
    int m_master = -1;
    QString m_slavePath;
};
