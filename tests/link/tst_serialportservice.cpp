// The serial port service over real pseudo-terminals: receive threshold and event, waiting
// bytes, discard, sending, exclusivity, and a device that goes away while open.
#include "link/serialportservice.h"
#include "ptypair.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <unistd.h>

namespace {

constexpr int kFrameSize = 18;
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

// Lets the event loop run for a while, so an event that should not come has had its chance.
void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double WallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

class TestSerialPortService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholdZeroRaisesNothingUntilArmed();
    void receiveEventAtThreshold_data();
    void receiveEventAtThreshold();
    void waitingBytesCountedAndReadWithoutEventLoop();
    void discardDropsEverythingWaiting();
    void outputReachesOtherEnd();
    void bytesBeforeOpenAreDiscarded();
    void closedPortIsHarmless();
    void openFails_data();
    void openFails();
    void portHeldElsewhereCannotBeOpened();
    void otherEndClosing_data();
    void otherEndClosing();
};

void TestSerialPortService::thresholdZeroRaisesNothingUntilArmed()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    QSignalSpy events(&svc, &SerialPortService::OnComm);
    QVERIFY(events.isValid());
    QCOMPARE(svc.RThreshold(), 0);

    QVERIFY(pty.write(Pattern(2 * kFrameSize, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), 2 * kFrameSize, kWaitMs);
    RunEventLoop(200);
    QCOMPARE(events.count(), 0);

    // Arming while enough bytes already wait raises the event without new input.
    svc.setRThreshold(kFrameSize);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, kWaitMs);
    QCOMPARE(events.at(0).at(0).toInt(), SerialPortService::kCommEventReceive);

    // Disarmed again: new bytes raise nothing.
    QCOMPARE(svc.Input().size(), 2 * kFrameSize);
    svc.setRThreshold(0);
    QVERIFY(pty.write(Pattern(kFrameSize, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), kFrameSize, kWaitMs);
    RunEventLoop(200);
    QCOMPARE(events.count(), 1);
}

void TestSerialPortService::receiveEventAtThreshold_data()
{
    QTest::addColumn<QList<int>>("chunks");
    QTest::newRow("one frame at once") << QList<int>{18};
    QTest::newRow("10 then 8") << QList<int>{10, 8};
    QTest::newRow("byte by byte") << QList<int>(18, 1);
}

void TestSerialPortService::receiveEventAtThreshold()
{
    QFETCH(QList<int>, chunks);
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    svc.setRThreshold(kFrameSize);
    QSignalSpy events(&svc, &SerialPortService::OnComm);
    QVERIFY(events.isValid());

    const QByteArray frame = Pattern(kFrameSize, 0x40);
    int sent = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        QVERIFY(pty.write(frame.mid(sent, chunks[i])));
        sent += chunks[i];
        QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), sent, kWaitMs);
        if (sent < kFrameSize) {
            if (i == 0) RunEventLoop(200); // a short frame must never raise the event
            QCOMPARE(events.count(), 0);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, kWaitMs);
    QCOMPARE(events.at(0).at(0).toInt(), SerialPortService::kCommEventReceive);
    RunEventLoop(200);
    QCOMPARE(events.count(), 1); // nothing new arrived, so no second event
    QCOMPARE(svc.Input(), frame);
    QCOMPARE(svc.InBufferCount(), 0);
}

void TestSerialPortService::waitingBytesCountedAndReadWithoutEventLoop()
{
    // The link watchdog asks "is anything waiting" from a timer: bytes still held by the
    // system, not yet taken in by the event loop, count too, and arrive in order.
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));

    const QByteArray all = AllByteValues();
    QVERIFY(pty.write(all.left(100)));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), 100, kWaitMs);
    RunEventLoop(50); // this part now sits in the port's own buffer
    QVERIFY(pty.write(all.mid(100)));
    QDeadlineTimer deadline(kWaitMs);
    while (svc.InBufferCount() < all.size() && !deadline.hasExpired())
        ::usleep(1000); // no event loop: the rest is still with the system
    QCOMPARE(svc.InBufferCount(), all.size());

    QByteArray got;
    deadline = QDeadlineTimer(kWaitMs);
    while (got.size() < all.size() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        got += svc.Input();
    }
    QCOMPARE(got, all);
    QCOMPARE(svc.InBufferCount(), 0);
}

void TestSerialPortService::discardDropsEverythingWaiting()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));

    QVERIFY(pty.write(Pattern(30, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), 30, kWaitMs);
    RunEventLoop(50); // some of it now sits in the port's own buffer
    QVERIFY(pty.write(Pattern(7, 4)));
    QDeadlineTimer deadline(kWaitMs);
    while (svc.InBufferCount() < 37 && !deadline.hasExpired())
        ::usleep(1000);
    QCOMPARE(svc.InBufferCount(), 37);

    svc.setInBufferCount(0);
    QCOMPARE(svc.InBufferCount(), 0);
    RunEventLoop(100); // the system's part reaches the port and is dropped there
    QCOMPARE(svc.InBufferCount(), 0);
    QCOMPARE(svc.Input(), QByteArray());

    const QByteArray after = Pattern(5, 9);
    QVERIFY(pty.write(after));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), after.size(), kWaitMs);
    RunEventLoop(50);
    QCOMPARE(svc.Input(), after);
}

void TestSerialPortService::outputReachesOtherEnd()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));

    svc.Output(QByteArray(1, char(0xA1)));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT((got += pty.read(0)).size() >= 1, kWaitMs);
    QCOMPARE(got, QByteArray(1, char(0xA1)));

    const QByteArray all = AllByteValues();
    svc.Output(all);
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
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    QCOMPARE(svc.InBufferCount(), 0);
    RunEventLoop(200);
    QCOMPARE(svc.InBufferCount(), 0);

    const QByteArray fresh = Pattern(kFrameSize, 7);
    QVERIFY(pty.write(fresh));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), fresh.size(), kWaitMs);
    RunEventLoop(50);
    QCOMPARE(svc.Input(), fresh);
}

void TestSerialPortService::closedPortIsHarmless()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QSignalSpy events(&svc, &SerialPortService::OnComm);
    QSignalSpy lost(&svc, &SerialPortService::deviceLost);

    auto useClosed = [&] {
        QVERIFY(!svc.isOpen());
        QCOMPARE(svc.InBufferCount(), 0);
        QVERIFY(svc.Input().isEmpty());
        svc.Output("\xA1");
        svc.setInBufferCount(0);
        svc.setRThreshold(kFrameSize);
        svc.setRThreshold(0);
        svc.close();
    };
    useClosed(); // never opened

    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    QVERIFY(svc.isOpen());
    QCOMPARE(svc.portName(), pty.slavePath());
    QCOMPARE(svc.devicePath(), pty.slavePath());
    svc.setRThreshold(kFrameSize);
    svc.close();
    QVERIFY(pty.write(Pattern(kFrameSize, 8)));
    useClosed(); // opened, then closed while armed
    RunEventLoop(200);
    QCOMPARE(events.count(), 0);
    QCOMPARE(lost.count(), 0); // a close of our own is no loss
    QVERIFY(pty.read(0).isEmpty());

    // The port can be opened again after a close.
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    QVERIFY(svc.isOpen());
}

void TestSerialPortService::openFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing device") << QStringLiteral("/dev/vantrel-no-such-port");
    QTest::newRow("name walking out of /dev") << QStringLiteral("../tmp/x");
    QTest::newRow("empty name") << QString();
}

void TestSerialPortService::openFails()
{
    QFETCH(QString, name);
    SerialPortService svc;
    QVERIFY(!svc.open(name));
    QVERIFY(!svc.isOpen());
    QVERIFY(!svc.errorString().isEmpty());
    QCOMPARE(svc.InBufferCount(), 0);
}

void TestSerialPortService::portHeldElsewhereCannotBeOpened()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService holder;
    QVERIFY2(holder.open(pty.slavePath()), qPrintable(holder.errorString()));

    SerialPortService other;
    QVERIFY(!other.open(pty.slavePath()));
    QVERIFY(!other.isOpen());
    QVERIFY(!other.errorString().isEmpty());

    // Opening an open service again fails and leaves it working.
    QVERIFY(!holder.open(pty.slavePath()));
    QVERIFY(!holder.errorString().isEmpty());
    QVERIFY(holder.isOpen());
    QVERIFY(pty.write("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(holder.InBufferCount(), 3, kWaitMs);
    RunEventLoop(50);
    QCOMPARE(holder.Input(), QByteArray("abc"));

    // Once released, the other one can have it.
    holder.close();
    QVERIFY2(other.open(pty.slavePath()), qPrintable(other.errorString()));
}

void TestSerialPortService::otherEndClosing_data()
{
    QTest::addColumn<int>("threshold");
    QTest::newRow("watchdog phase, threshold 0") << 0;
    QTest::newRow("armed, threshold 18") << kFrameSize;
}

void TestSerialPortService::otherEndClosing()
{
    QFETCH(int, threshold);
    PtyPair pty;
    QVERIFY(pty.isValid());
    SerialPortService svc;
    QVERIFY2(svc.open(pty.slavePath()), qPrintable(svc.errorString()));
    svc.setRThreshold(threshold);
    QSignalSpy lost(&svc, &SerialPortService::deviceLost);
    QVERIFY(lost.isValid());
    bool closedWhenTold = false;
    connect(&svc, &SerialPortService::deviceLost, this,
            [&] { closedWhenTold = !svc.isOpen() && svc.InBufferCount() == 0; });

    QVERIFY(pty.write(Pattern(5, 10)));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), 5, kWaitMs);
    pty.closeMaster();

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
    QVERIFY(closedWhenTold);
    QVERIFY(!svc.isOpen());
    QVERIFY(!lost.at(0).at(0).toString().isEmpty());

    // The loop must go idle: a port that keeps reporting its error wakes it without pause
    // and eats a core. Idle, it blocks a handful of times in half a second.
    int wakeUps = 0;
    const QMetaObject::Connection counter =
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [&] { ++wakeUps; });
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    RunEventLoop(500);
    const double cpu = CpuSeconds() - cpu0;
    const double wall = WallSeconds() - wall0;
    disconnect(counter);
    QVERIFY2(wakeUps < 100, qPrintable(QStringLiteral("%1 wake-ups").arg(wakeUps)));
    QVERIFY2(cpu < wall / 4, qPrintable(QStringLiteral("cpu %1 s over %2 s").arg(cpu).arg(wall)));
    QCOMPARE(lost.count(), 1);

    // Everything stays harmless afterwards, and the service can take another port.
    QCOMPARE(svc.InBufferCount(), 0);
    QVERIFY(svc.Input().isEmpty());
    svc.Output("x");
    svc.close();
    QCOMPARE(lost.count(), 1);
    PtyPair next;
    QVERIFY(next.isValid());
    QVERIFY2(svc.open(next.slavePath()), qPrintable(svc.errorString()));
    QVERIFY(next.write("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(svc.InBufferCount(), 2, kWaitMs);
}

QTEST_GUILESS_MAIN(TestSerialPortService)
#include "tst_serialportservice.moc"
