// The link to the meter through the whole program, on real pseudo-terminals: connect with its
// probe, alignment on a quiet line, a line without pauses, disconnect, the device going away,
// frames cut short, a stalling window thread, and a full log.
#include "app/tablecommands.h"
#include "appfixture.h"
#include "core/readingrules.h"
#include "link/serialportservice.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <optional>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kLongWait = 10000;

QString DecodedText(const FrameFields &frame)
{
    return DataTextFor(DecodeFrame(Frame(frame)));
}

// Writes a byte every two milliseconds from a thread of its own until stopped: a line that
// never pauses for 20 ms, unless a busy machine held the writer up (longestGapMs says).
class BusyLine
{
public:
    explicit BusyLine(int fd)
        : m_thread([this, fd] {
              QElapsedTimer gap;
              gap.start();
              for (char b = 0; !m_stop; ++b) {
                  if (::write(fd, &b, 1) != 1) return;
                  m_longestGapMs = std::max<qint64>(m_longestGapMs, gap.restart());
                  QThread::usleep(2000);
              }
          })
    {
    }
    ~BusyLine() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longestGapMs{0};
    std::thread m_thread;
};

// The program started without a bridge, with spies on the link.
struct LinkFixture
{
    AppFixture f;
    LinkFixture() { f.start(); }

    ConnectForm &bar() { return f.bar(); }
    MeterLink &link() { return f.app->link(); }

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
        QCOMPARE(l.link().state(), MeterLink::State::Closed);
        l.clickConnect(pty.slavePath());
        QVERIFY(l.f.prompts.asked.isEmpty());
        QVERIFY(l.link().isOpen());
        QVERIFY(!l.bar().connectEnabled());
        QCOMPARE(l.bar().buttonFace(), 1);
        QVERIFY(!l.bar().animationTimer()->isActive());

        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        QVERIFY(l.allIndicators(2));
        QVERIFY(l.f.panelShown("Label4"));
        QCOMPARE(aligned.count(), 1);
        QCOMPARE(l.link().state(), MeterLink::State::Online);
        QCOMPARE(l.bar().buttonFace(), 1);      // no animation while connected
        QCOMPARE(l.bar().toolTip(), QString()); // nothing thrown away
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
        if (situation == "open") QVERIFY(l.link().connectTo(other.slavePath()));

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
        QCOMPARE(l.link().isOpen(), situation == "open");
        if (situation == "open") QCOMPARE(l.link().devicePath(), other.slavePath());
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QCOMPARE(l.bar().buttonFace(), 4);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
    }

    // A line that never pauses for 20 ms keeps the bar offline, and after two seconds its
    // tooltip says why; the first pause brings it online.
    void lineWithoutPausesStaysOffline()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LinkFixture l;
        // A writer held up for a pause makes a real pause: then the line is tried again.
        bool noPause = false;
        int logged = 0;
        for (int attempt = 0; attempt < 5 && !noPause; ++attempt) {
            BusyLine busy(pty.masterFd());
            QTest::qWait(100); // the line is busy before the connect
            l.clickConnect(pty.slavePath());
            QVERIFY(l.link().isOpen());
            const bool told = QTest::qWaitFor([&] { return l.link().lineWithoutPauses(); }, 4000);
            // Held up, the writer or the reader (under a sanitizer) makes the line pause.
            if (busy.longestGapMs() >= 15 || l.link().state() == MeterLink::State::Online) {
                l.chooseNextListEntry();
                continue;
            }
            noPause = true;
            logged = l.f.app->run().state().DataCount; // junk logged in an attempt that paused
            QVERIFY(told);
            QCOMPARE(l.link().state(), MeterLink::State::Aligning);
            QVERIFY(l.showsOffline());
            QVERIFY(l.allIndicators(1));
            const QStringList tip = l.bar().toolTip().split(u'\n');
            QVERIFY2(tip.first().contains("frames cannot be found"), qPrintable(tip.first()));
            QVERIFY2(tip.last().startsWith("1 batch discarded since "), qPrintable(tip.last()));
        }
        if (!noPause) QSKIP("the machine held the writer up for a pause at every attempt");
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        QVERIFY(l.allIndicators(2));
        QVERIFY(!l.link().lineWithoutPauses());
        QVERIFY(!l.bar().toolTip().contains("frames cannot be found"));
        QVERIFY(l.bar().toolTip().startsWith("1 batch discarded since "));
        QCOMPARE(l.f.app->run().state().DataCount, logged);
        QVERIFY(pty.write(FrameBytes(Reading(1.5))));
        QTRY_COMPARE_WITH_TIMEOUT(l.f.app->run().state().DataCount, logged + 1, kLongWait);
    }

    void disconnectFromList()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LinkFixture l;
        l.clickConnect(pty.slavePath());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        const int frame = l.bar().animationFrame();

        // Typing a listed name and pressing Return is not a choice from the list.
        l.bar().portBox()->setEditText(QStringLiteral("COM3"));
        QTest::keyClick(l.bar().portBox()->lineEdit(), Qt::Key_Return);
        QVERIFY(l.link().isOpen());

        l.chooseNextListEntry();
        QCOMPARE(l.bar().portBox()->currentText(), QStringLiteral("COM2"));
        QVERIFY(!l.link().isOpen());
        QCOMPARE(l.link().state(), MeterLink::State::Closed);
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QCOMPARE(l.bar().animationFrame(), frame);
        QCOMPARE(l.bar().buttonFace(), frame);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
        QVERIFY(l.f.prompts.asked.isEmpty());
        // A frame on the closed line goes nowhere.
        QVERIFY(pty.write(FrameBytes(Reading(3.0))));
        QTest::qWait(100);
        QVERIFY(l.showsOffline());
        QCOMPARE(l.f.app->run().state().DataCount, 0);

        // Connecting again works from the disconnected bar (the device was freed at once).
        l.clickConnect(pty.slavePath());
        QVERIFY(l.link().isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        QVERIFY(pty.write(FrameBytes(Reading(4.0))));
        QTRY_COMPARE_WITH_TIMEOUT(l.f.app->run().state().DataCount, 1, kLongWait);
        QCOMPARE(l.f.app->run().state().record(1).DataText, QStringLiteral("4.0/.0"));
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
        std::optional<BusyLine> busy;
        if (!online) busy.emplace(pty->masterFd());
        l.clickConnect(pty->slavePath());
        QVERIFY(l.link().isOpen());
        if (online) {
            QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
        } else {
            QTest::qWait(100);
            busy->stop(); // and at once (aligning, unless a loaded machine held the writer up):
        }

        pty->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!l.link().isOpen(), kLongWait);
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kLongWait);
        QVERIFY(l.showsOffline());
        QVERIFY(l.allIndicators(1));
        QVERIFY(l.bar().connectEnabled());
        QVERIFY(l.bar().animationTimer()->isActive());
        QCOMPARE(l.link().state(), MeterLink::State::Closed);

        // A lost device is reported once, not over and over.
        QTest::qWait(300);
        QCOMPARE(lost.count(), 1);
        QVERIFY(l.f.prompts.asked.isEmpty());

        PtyPair next;
        QVERIFY(next.isValid());
        l.clickConnect(next.slavePath());
        QVERIFY(l.link().isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(l.showsOnline(), kLongWait);
    }

    // The table's save and export leave the link alone: the line stays aligned and the next
    // frame is logged.
    void tableCommandsKeepTheLineAligned()
    {
        AppFixture f;
        QVERIFY(f.startOnline());
        QVERIFY(f.send(Reading(1.5)));
        QSignalSpy aligned(&f.app->link(), &MeterLink::aligned);
        QTemporaryDir dir;
        int logged = 1;
        for (const char *key : {"save", "to_xls"}) {
            const QString path = dir.filePath(QString::fromLatin1(key));
            f.prompts.fileNames << path;
            f.app->tableCommands()->runToolbarCommand(QString::fromLatin1(key));
            QVERIFY2(QFileInfo(path).size() > 0, key);
            QVERIFY(f.send(Reading(2.5 + logged)));
            QCOMPARE(f.app->run().state().DataCount, ++logged);
        }
        QCOMPARE(f.app->link().state(), MeterLink::State::Online);
        QVERIFY(f.bar().label("Label1_1")->isVisible());
        QCOMPARE(aligned.count(), 0);
    }

    // Bytes that are no whole frames between two pauses are dropped at the pause, which is the
    // boundary the next frame starts from; whole frames among them are kept. The bar's tooltip
    // counts what went.
    void batchesOfOtherSizes_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("frames");
        QTest::newRow("7 bytes") << 7 << 0;
        QTest::newRow("17 bytes") << 17 << 0;
        QTest::newRow("19 bytes") << 19 << 1;
        QTest::newRow("36 bytes: two frames back to back") << 36 << 2;
        QTest::newRow("two frames and a half") << 45 << 2;
    }
    void batchesOfOtherSizes()
    {
        QFETCH(int, bytes);
        QFETCH(int, frames);
        AppFixture f;
        QVERIFY(f.startOnline());
        QSignalSpy aligned(&f.app->link(), &MeterLink::aligned);
        const QByteArray three =
            FrameBytes(Reading(1.0)) + FrameBytes(Reading(2.0)) + FrameBytes(Reading(3.0));
        QVERIFY(f.pty->write(three.left(bytes)));
        QTRY_COMPARE_WITH_TIMEOUT(f.app->run().state().DataCount, frames, kLongWait);
        QTest::qWait(60); // the pause
        QVERIFY(f.send(Reading(3.5, 1.5)));
        const SharedState &s = f.app->run().state();
        QCOMPARE(s.DataCount, frames + 1);
        for (int n = 1; n <= frames; ++n)
            QCOMPARE(s.record(n).DataText, QStringLiteral("%1.0/.0").arg(n));
        QCOMPARE(s.record(frames + 1).DataText, QStringLiteral("3.5/1.5"));
        QCOMPARE(aligned.count(), 0); // online all along

        const int dropped = bytes - frames * kFrameSize;
        const LinkDrops expected{dropped, dropped > 0, dropped > 0};
        QTRY_COMPARE_WITH_TIMEOUT(f.app->link().drops(), expected, kLongWait);
        if (dropped > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(f.bar().toolTip().startsWith("1 batch discarded since 14:05"),
                                     kLongWait);
            const QString bytesText =
                dropped == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(dropped);
            QVERIFY(f.bar().toolTip().endsWith("(" + bytesText + ", 1 realignment)"));
        } else {
            QCOMPARE(f.bar().toolTip(), QString());
        }
    }

    // Bytes a millisecond apart, as on a real line, with the meter's pause between frames,
    // while the window thread stalls for longer than two frames now and again: the frames are
    // logged in order and none is made of two. (A frame is lost only when the reader thread
    // itself is held up for a pause in its middle, which a loaded machine can do now and again;
    // the simulator's frames, which arrive whole, are all logged: tst_receivecycle.)
    void bytePacedStreamSurvivesStalls()
    {
        AppFixture f;
        QVERIFY(f.startOnline());
        constexpr int kFrames = 40;
        QList<QString> sent;
        QByteArray stream;
        for (int i = 0; i < kFrames; ++i) {
            const FrameFields frame = Reading(100.0 + i * 1.5, i);
            sent.append(DecodedText(frame));
            stream += FrameBytes(frame);
        }
        // A frame the writer itself was held up in (a busy machine) may be cut by that pause.
        std::vector<char> held(kFrames, 0);
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::thread writer([&] {
            const auto finish = qScopeGuard([&] { done = true; });
            QElapsedTimer gap;
            for (int i = 0; i < kFrames && !stop; ++i) {
                gap.start();
                for (int b = 0; b < kFrameSize && !stop; ++b) {
                    if (gap.restart() >= 10) held[std::size_t(i)] = 1;
                    if (::write(f.pty->masterFd(), stream.constData() + i * kFrameSize + b, 1) != 1)
                        return;
                    QThread::usleep(1000);
                }
                QThread::msleep(40); // the meter's pause between frames
            }
        });
        while (!done) {
            QTest::qWait(50);
            QThread::msleep(120); // a stall longer than two frames and their pauses
        }
        writer.join();
        const SharedState &s = f.app->run().state();
        int whole = 0;
        for (char h : held)
            whole += h ? 0 : 1;
        QTRY_VERIFY_WITH_TIMEOUT(s.DataCount >= whole * 3 / 4, kLongWait);
        QTest::qWait(200);
        int at = 0;
        for (int n = 1; n <= s.DataCount; ++n) {
            while (at < kFrames && sent.at(at) != s.record(n).DataText)
                ++at;
            QVERIFY2(at < kFrames,
                     qPrintable(QStringLiteral("reading %1 (%2) is no frame sent, in order")
                                    .arg(n)
                                    .arg(s.record(n).DataText)));
            ++at;
        }
    }

    // A full log drops whole frames without counting them as thrown away or realigning; after
    // "new" the next frame is logged.
    void fullLogDropsWholeFrames()
    {
        AppFixture f;
        QVERIFY(f.startOnline());
        f.app->run().state().DataCount = MaxLogSize;
        QVERIFY(f.pty->write(FrameBytes(Reading(1.0))));
        QTest::qWait(300);
        QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
        QCOMPARE(f.app->link().state(), MeterLink::State::Online);
        f.app->tableCommands()->clearLog();
        QVERIFY(f.send(Reading(2.0)));
        QCOMPARE(f.app->run().state().DataCount, 1);
        QCOMPARE(f.app->run().state().record(1).DataText, QStringLiteral("2.0/.0"));
        QCOMPARE(f.app->link().drops(), LinkDrops{});
    }
};

QTEST_MAIN(LinkTest)
#include "tst_link.moc"
