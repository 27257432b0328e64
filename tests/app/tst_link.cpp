// The link to the meter through the whole program, on real pseudo-terminals: connect with its
// probe, alignment on a quiet line, the gate, disconnect, the device going away, the watchdog
// restart, and realignment after a discarded batch.
#include "appfixture.h"
#include "core/readingrules.h"

#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kLongWait = 10000;

QString DecodedText(const FrameFields &frame)
{
    return DataTextFor(DecodeFrame(Frame(frame)));
}

// The program started without a bridge, with spies on the link.
struct LinkFixture
{
    AppFixture f;
    LinkFixture() { f.start(); }

    ConnectForm &bar() { return f.bar(); }
    MeterLink &link() { return f.app->link(); }
    SerialPortService &port() { return f.app->port(); }
    QTimer &watchdog() { return *link().watchdog(); }

    bool showsOnline()
    {
        return bar().label("Label1_1")->isVisible() && !bar().label("Label1_0")->isVisible();
    }
    bool showsOffline()
    {
        return bar().label("Label1_0")->isVisible() && !bar().label("Label1_1")->isVisible() &&
               f.panelShown("Label5");
    }
    bool allIndicators(int picture)
    {
        for (int i = 0; i < ConnectForm::kIndicatorCount; ++i)
            if (bar().indicatorPicture(i) != picture) return false;
        return true;
    }
    void clickConnect(const QString &name)
    {
        bar().portBox()->setEditText(name);
        QTest::mouseClick(bar().findChild<QWidget *>("btn_conn"), Qt::LeftButton);
    }
    void chooseNextListEntry() { QTest::keyClick(bar().portBox(), Qt::Key_Down); }
};

} // namespace

class LinkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void connectGoesOnlineWhenQuiet()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LinkFixture l;
        QSignalSpy aligned(&l.link(), &MeterLink::aligned);
        QVERIFY(!l.watchdog().isActive());
        QCOMPARE(l.watchdog().interval(), 20);
        l.clickConnect(pty.slavePath());
        QVERIFY(l.f.prompts.asked.isEmpty());
        QVERIFY(l.port().isOpen());
        QVERIFY(!l.bar().connectEnabled());
        QCOMPARE(l.bar().buttonFace(), 1);
        QVERIFY(!l.bar().animationTimer()->isActive());

        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        QVERIFY(l.allIndicators(2));
        QVERIFY(l.f.panelShown("Label4"));
        QCOMPARE(aligned.count(), 1);
        QCOMPARE(l.port().RThreshold(), 18);
        QVERIFY(!l.watchdog().isActive());
        QCOMPARE(l.bar().buttonFace(), 1); // no animation while connected
    }

    void connectRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("no such device") << "missing";
        QTest::newRow("held by another port") << "held";
        QTest::newRow("port already open") << "open";
    }
    void connectRefused()
    {
        QFETCH(QString, situation);
        PtyPair pty, other;
        QVERIFY(pty.isValid() && other.isValid());
        SerialPortService holder;
        LinkFixture l;
        QString name = pty.slavePath();
        if (situation == "missing") name = QStringLiteral("/dev/vantrel-no-such-tty");
        if (situation == "held") QVERIFY(holder.open(pty.slavePath()));
        if (situation == "open") QVERIFY(l.port().open(other.slavePath()));

        l.clickConnect(name);
        QCOMPARE(l.f.prompts.count("message"), 1);
        // The box says what is wrong below the short text.
        const QHash<QString, QStringList> reasons{
            {"missing",
             {name + ": no such device.",
              "Check that the meter is plugged in, or choose another port."}},
            {"held",
             {name + ": the port is in use by another program.",
              "Close that program, or choose another port."}},
            {"open", {name + ": a port is already open (" + other.slavePath() + ")."}}};
        QCOMPARE(l.f.prompts.asked.at(0).text.split(u'\n'),
                 QStringList{"port error!"} + reasons.value(situation));
        QCOMPARE(l.f.prompts.asked.at(0).caption, QStringLiteral("Quindle"));
        QCOMPARE(l.port().isOpen(), situation == "open");
        if (situation == "open") QCOMPARE(l.port().devicePath(), other.slavePath());
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QVERIFY(!l.watchdog().isActive());
        QCOMPARE(l.bar().buttonFace(), 4);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
    }

    // Input that never pauses for a tick keeps the bar offline; the first quiet tick arms it.
    void alignmentWaitsForAPause()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LinkFixture l;
        l.clickConnect(pty.slavePath());
        QVERIFY(l.port().isOpen());
        l.watchdog().setInterval(3600 * 1000); // ticks are driven by hand below
        for (int round = 0; round < 5; ++round) {
            QSignalSpy arrived(&l.port(), &SerialPortService::inputArrived);
            QVERIFY(pty.write(QByteArray(18, char(0x13 + round))));
            // Bytes that arrive while aligning are dropped at once; the tick still sees them.
            QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > 0 && l.port().InBufferCount() == 0,
                                     kLongWait);
            l.link().watchdogTick();
            QVERIFY(l.watchdog().isActive());
            QCOMPARE(l.port().RThreshold(), 0);
            QVERIFY(l.showsOffline());
            QVERIFY(l.allIndicators(1));
        }
        l.watchdog().setInterval(MeterLink::kWatchdogMs);
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        QVERIFY(l.allIndicators(2));
        QCOMPARE(l.port().RThreshold(), 18);
        QCOMPARE(l.f.app->state().DataCount, 0);
    }

    void disconnectFromList()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LinkFixture l;
        l.clickConnect(pty.slavePath());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        const int frame = l.bar().animationFrame();
        // Realigning, so the watchdog runs when the user disconnects.
        l.link().RestartWatchdog();
        l.watchdog().setInterval(3600 * 1000);
        QVERIFY(l.watchdog().isActive());

        // Typing a listed name and pressing Return is not a choice from the list.
        l.bar().portBox()->setEditText(QStringLiteral("COM3"));
        QTest::keyClick(l.bar().portBox()->lineEdit(), Qt::Key_Return);
        QVERIFY(l.port().isOpen());

        l.chooseNextListEntry();
        QCOMPARE(l.bar().portBox()->currentText(), QStringLiteral("COM2"));
        QVERIFY(!l.port().isOpen());
        QCOMPARE(l.port().RThreshold(), 0);
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QCOMPARE(l.bar().animationFrame(), frame);
        QCOMPARE(l.bar().buttonFace(), frame);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
        QVERIFY(l.f.prompts.asked.isEmpty());

        QVERIFY(l.watchdog().isActive()); // the disconnect leaves it running
        l.link().watchdogTick();
        QVERIFY(!l.watchdog().isActive());
        QVERIFY(l.showsOffline());

        // Connecting again works from the disconnected bar.
        l.watchdog().setInterval(MeterLink::kWatchdogMs);
        l.clickConnect(pty.slavePath());
        QVERIFY(l.port().isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
    }

    void deviceGoesAway_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("while aligning") << false;
        QTest::newRow("while online") << true;
    }
    void deviceGoesAway()
    {
        QFETCH(bool, online);
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        LinkFixture l;
        QSignalSpy lost(&l.link(), &MeterLink::deviceLost);
        l.clickConnect(pty->slavePath());
        QVERIFY(l.port().isOpen());
        if (online)
            QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        else
            l.watchdog().setInterval(3600 * 1000);

        pty->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!l.port().isOpen(), kLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kLongWait);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QVERIFY(!l.watchdog().isActive());
        QCOMPARE(l.port().RThreshold(), 0);
        QCOMPARE(l.link().state(), MeterLink::State::Closed);

        // A lost device is reported once, not over and over.
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
        QVERIFY(l.f.prompts.asked.isEmpty());

        PtyPair next;
        QVERIFY(next.isValid());
        l.watchdog().setInterval(MeterLink::kWatchdogMs);
        l.clickConnect(next.slavePath());
        QVERIFY(l.port().isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
    }

    void restartWatchdog()
    {
        AppFixture f;
        QVERIFY(f.startOnline()); // the start-up's open uses the same sequence
        MeterLink &link = f.app->link();
        QSignalSpy aligned(&link, &MeterLink::aligned);
        QVERIFY(!f.bar().connectEnabled());

        link.RestartWatchdog();
        QCOMPARE(f.app->port().RThreshold(), 0);
        QVERIFY(link.watchdog()->isActive());
        QCOMPARE(link.state(), MeterLink::State::Realigning);
        QVERIFY(f.bar().label("Label1_1")->isVisible()); // still ONLINE while realigning
        QVERIFY(!f.bar().showsAligning());
        QTRY_COMPARE_WITH_TIMEOUT(f.app->port().RThreshold(), 18, kLongWait);
        QVERIFY(!link.watchdog()->isActive());
        QCOMPARE(aligned.count(), 1);

        // After a disconnect a restart finds the port closed; its tick only stops it.
        QTest::keyClick(f.bar().portBox(), Qt::Key_Down);
        link.RestartWatchdog();
        QVERIFY(link.watchdog()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!link.watchdog()->isActive(), kLongWait);
        QVERIFY(f.bar().label("Label1_0")->isVisible());
        QCOMPARE(aligned.count(), 1);
        QVERIFY(f.bar().connectEnabled());
    }

    // A batch of the wrong size is dropped and the stream aligned again before anything else
    // is logged: bytes after a discard never make a frame out of two halves.
    void realignsAfterADiscard_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("19 bytes") << 19;
        QTest::newRow("36 bytes") << 36;
        QTest::newRow("two frames and a half") << 45;
    }
    void realignsAfterADiscard()
    {
        QFETCH(int, bytes);
        AppFixture f;
        QVERIFY(f.startOnline());
        MeterLink &link = f.app->link();
        QSignalSpy realigning(&link, &MeterLink::realigning);
        QSignalSpy aligned(&link, &MeterLink::aligned);
        link.watchdog()->setInterval(3600 * 1000); // the quiet tick comes when the test says

        QByteArray batch = FrameBytes(Reading(1.0)).repeated(3).left(bytes);
        QVERIFY(f.pty->write(batch));
        QTRY_COMPARE_WITH_TIMEOUT(realigning.count(), 1, kLongWait);
        QCOMPARE(f.app->state().DataCount, 0);
        QCOMPARE(f.app->port().RThreshold(), 0);
        QVERIFY(f.bar().showsAligning());
        QVERIFY(!f.bar().label("Label1_1")->isVisible());

        // The rest of a frame that was cut by the discard comes while aligning: dropped.
        QSignalSpy arrived(&f.app->port(), &SerialPortService::inputArrived);
        QVERIFY(f.pty->write(FrameBytes(Reading(2.0)).left(7)));
        QTRY_VERIFY_WITH_TIMEOUT(arrived.count() > 0 && f.app->port().InBufferCount() == 0,
                                 kLongWait);
        link.watchdogTick(); // saw bytes since the last tick: not yet quiet
        QCOMPARE(f.app->port().RThreshold(), 0);
        link.watchdogTick(); // quiet
        QCOMPARE(f.app->port().RThreshold(), 18);
        QCOMPARE(aligned.count(), 1);
        QVERIFY(!f.bar().showsAligning());
        QVERIFY(f.bar().label("Label1_1")->isVisible());

        QVERIFY(f.send(Reading(3.5, 1.5)));
        QCOMPARE(f.app->state().DataCount, 1);
        QCOMPARE(f.app->state().record(1).DataText, QStringLiteral("3.5/1.5"));
    }

    // Bytes a millisecond apart, as on a real line, with the frame's pause between frames.
    // The program stalls in the middle of the stream, so more than a frame waits and the gate
    // discards it: the frames after that are found again, never read across two frames.
    void bytePacedStreamRealignsAfterAStall()
    {
        AppFixture f;
        QVERIFY(f.startOnline());
        QSignalSpy realigning(&f.app->link(), &MeterLink::realigning);
        constexpr int kFrames = 40;
        QSet<QString> sent;
        QByteArray stream;
        QList<int> frameStarts;
        for (int i = 0; i < kFrames; ++i) {
            const FrameFields frame = Reading(100.0 + i * 1.5, i);
            sent.insert(DecodedText(frame));
            frameStarts.append(int(stream.size()));
            stream += FrameBytes(frame);
        }
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::thread writer([&] {
            const auto finish = qScopeGuard([&] { done = true; });
            for (int i = 0; i < kFrames && !stop; ++i) {
                for (int b = 0; b < kFrameSize && !stop; ++b) {
                    const char byte = stream.at(frameStarts.at(i) + b);
                    if (::write(f.pty->masterFd(), &byte, 1) != 1) return;
                    QThread::usleep(1000);
                }
                QThread::msleep(40); // the meter's pause between frames
            }
        });
        const bool started = QTest::qWaitFor([&] { return f.app->state().DataCount >= 5; }, 10000);
        if (!started) {
            stop = true;
            writer.join();
            QFAIL("the byte-paced stream was not logged");
        }
        QThread::msleep(120); // a stall longer than two frames and their pauses: they pile up
        QTRY_VERIFY_WITH_TIMEOUT(realigning.count() >= 1, 10000);
        const int atDiscard = f.app->state().DataCount;
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        writer.join();
        QTRY_VERIFY_WITH_TIMEOUT(f.app->state().DataCount > atDiscard + 5, 10000);

        const SharedState &s = f.app->state();
        for (int n = 1; n <= s.DataCount; ++n)
            QVERIFY2(sent.contains(s.record(n).DataText),
                     qPrintable(QStringLiteral("reading %1 (%2) straddles two frames")
                                    .arg(n)
                                    .arg(s.record(n).DataText)));
    }

    // A full log keeps the threshold: whole frames are dropped without realigning.
    void fullLogDiscardsWithoutRealigning()
    {
        AppFixture f;
        QVERIFY(f.startOnline());
        f.app->state().DataCount = MaxLogSize;
        QSignalSpy events(&f.app->port(), &SerialPortService::OnComm);
        QSignalSpy realigning(&f.app->link(), &MeterLink::realigning);
        QVERIFY(f.pty->write(FrameBytes(Reading(1.0))));
        QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, kLongWait);
        QCOMPARE(f.app->port().InBufferCount(), 0);
        QCOMPARE(f.app->port().RThreshold(), 18);
        QCOMPARE(realigning.count(), 0);
        QCOMPARE(f.app->state().DataCount, MaxLogSize);
    }
};

QTEST_MAIN(LinkTest)
#include "tst_link.moc"
