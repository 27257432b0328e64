// The serial port service over real pseudo-terminals: reading what waits without waiting,
// sending, the input discarded at the open, exclusivity, and a device that goes away while open.
#include "link/serialportservice.h"
#include "ptypair.h"

#include <QTest>

#include <poll.h>

namespace {

constexpr int kWaitMs = 10000;

QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int v = 0; v < 256; ++v)
        bytes.append(char(v));
    return bytes;
}

QByteArray Pattern(int size, int seed)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((seed + i * 7) & 0xff));
    return bytes;
}

// Waits on the descriptor as the reader thread does; the events it reported.
short WaitOn(const SerialPortService &svc, int ms = kWaitMs)
{
    pollfd fd{svc.descriptor(), POLLIN, 0};
    return ::poll(&fd, 1, ms) > 0 ? fd.revents : 0;
}

// Reads until `count` bytes came, waiting on the descriptor in between.
QByteArray ReadAtLeast(SerialPortService &svc, qsizetype count)
{
    QByteArray got;
    while (got.size() < count && (WaitOn(svc) & POLLIN)) {
        if (svc.readWaiting(got, 1 << 16) == SerialPortService::Read::Lost) break;
    }
    return got;
}

} // namespace

class TestSerialPortService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatWaitsWithoutWaiting();
    void outputReachesOtherEnd();
    void bytesBeforeOpenAreDiscarded();
    void closedPortIsHarmless();
    void openFails_data();
    void openFails();
    void portHeldElsewhereCannotBeOpened();
    void otherEndClosing();
};

void TestSerialPortService::readsWhatWaitsWithoutWaiting()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.lastOpenError().detail));

    // Nothing waits: the look finds the line empty at once.
    QByteArray got;
    QCOMPARE(svc.readWaiting(got, 100), SerialPortService::Read::Emptied);
    QVERIFY(got.isEmpty());

    // Every byte value passes unchanged and in order.
    const QByteArray all = AllByteValues();
    QVERIFY(pty.write(all));
    QCOMPARE(ReadAtLeast(svc, all.size()), all);

    // A look takes at most what it is asked for, and says that more waits.
    QVERIFY(pty.write(Pattern(40, 3)));
    QVERIFY(WaitOn(svc) & POLLIN);
    QTest::qWait(50); // all forty on the line
    got.clear();
    QCOMPARE(svc.readWaiting(got, 18), SerialPortService::Read::MoreWaiting);
    QCOMPARE(got, Pattern(40, 3).left(18));
    got += ReadAtLeast(svc, 22);
    QCOMPARE(got, Pattern(40, 3));
    QCOMPARE(svc.readWaiting(got, 100), SerialPortService::Read::Emptied);
    QCOMPARE(got.size(), 40);
}

void TestSerialPortService::outputReachesOtherEnd()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY(svc.open(pty.slavePath()));

    QVERIFY(svc.write(QByteArray(1, char(0xA1))));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += pty.read(0)).size() >= 1, kWaitMs);
    QCOMPARE(got, QByteArray(1, char(0xA1)));

    const QByteArray all = AllByteValues();
    QVERIFY(svc.write(all));
    got.clear();
    QTRY_VERIFY_WITH_TIMEOUT((got += pty.read(0)).size() >= all.size(), kWaitMs);
    QCOMPARE(got, all);
}

void TestSerialPortService::bytesBeforeOpenAreDiscarded()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Half a frame and a line end, as a meter would leave on a line nobody listened to.
    QVERIFY(pty.write(Pattern(9, 5) + "\r\n" + Pattern(20, 6)));

    SerialPortService svc;
    QVERIFY(svc.open(pty.slavePath()));
    QCOMPARE(WaitOn(svc, 200), short(0));
    QByteArray got;
    QCOMPARE(svc.readWaiting(got, 100), SerialPortService::Read::Emptied);
    QVERIFY(got.isEmpty());

    const QByteArray fresh = Pattern(18, 7);
    QVERIFY(pty.write(fresh));
    QCOMPARE(ReadAtLeast(svc, fresh.size()), fresh);
}

void TestSerialPortService::closedPortIsHarmless()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;

    auto useClosed = [&] {
        QVERIFY(!svc.isOpen());
        QCOMPARE(svc.descriptor(), -1);
        QByteArray got;
        QCOMPARE(svc.readWaiting(got, 100), SerialPortService::Read::Lost);
        QVERIFY(got.isEmpty());
        QVERIFY(!svc.write("\xA1"));
        svc.close();
    };
    useClosed(); // never opened

    QVERIFY(svc.open(pty.slavePath()));
    QVERIFY(svc.isOpen());
    QCOMPARE(svc.portName(), pty.slavePath());
    QCOMPARE(svc.devicePath(), pty.slavePath());
    svc.close();
    QVERIFY(pty.write(Pattern(18, 8)));
    useClosed(); // opened, then closed
    QVERIFY(pty.read(0).isEmpty());

    // The port can be opened again after a close.
    QVERIFY(svc.open(pty.slavePath()));
    QVERIFY(svc.isOpen());
}

void TestSerialPortService::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("missing device")
        << QStringLiteral("/dev/vantrel-no-such-port") << int(PortError::Kind::NotFound);
    QTest::newRow("name walking out of /dev")
        << QStringLiteral("../tmp/x") << int(PortError::Kind::InvalidName);
    QTest::newRow("empty name") << QString() << int(PortError::Kind::InvalidName);
}

void TestSerialPortService::openFails()
{
    QFETCH(QString, name);
    SerialPortService svc;
    QVERIFY(!svc.open(name));
    QVERIFY(!svc.isOpen());
    QTEST(int(svc.lastOpenError().kind), "kind");
    QCOMPARE(svc.descriptor(), -1);
}

void TestSerialPortService::portHeldElsewhereCannotBeOpened()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService holder;
    QVERIFY(holder.open(pty.slavePath()));

    SerialPortService other;
    QVERIFY(!other.open(pty.slavePath()));
    QVERIFY(!other.isOpen());
    QCOMPARE(other.lastOpenError().kind, PortError::Kind::Busy);

    // Opening an open service again fails and leaves it working.
    QVERIFY(!holder.open(pty.slavePath()));
    QCOMPARE(holder.lastOpenError().kind, PortError::Kind::AlreadyOpen);
    QVERIFY(holder.isOpen());
    QVERIFY(pty.write("abc"));
    QCOMPARE(ReadAtLeast(holder, 3), QByteArray("abc"));

    // Once released, the other one can have it.
    holder.close();
    QVERIFY(other.open(pty.slavePath()));
}

void TestSerialPortService::otherEndClosing()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY(svc.open(pty.slavePath()));

    // The other end goes with bytes unread (a hang-up throws them away): the device is gone,
    // and the look says so instead of finding the line empty for ever.
    QVERIFY(pty.write(Pattern(5, 10)));
    QVERIFY(WaitOn(svc) & POLLIN);
    pty.closeMaster();
    QVERIFY(WaitOn(svc) & (POLLHUP | POLLERR));
    QByteArray got;
    SerialPortService::Read read = svc.readWaiting(got, 100);
    if (read != SerialPortService::Read::Lost) read = svc.readWaiting(got, 100);
    QCOMPARE(read, SerialPortService::Read::Lost);
    QVERIFY(!svc.lostReason().isEmpty());
    QVERIFY(!svc.isOpen());

    // Everything stays harmless afterwards, and the service can take another port.
    QVERIFY(!svc.write("x"));
    svc.close();
    PtyPair next;
    QVERIFY(next.isValid());
    QVERIFY(svc.open(next.slavePath()));
    QVERIFY(next.write("ok"));
    QCOMPARE(ReadAtLeast(svc, 2), QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestSerialPortService)
#include "tst_serialportservice.moc"
