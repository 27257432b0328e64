// The simulator as a process, read through the program's own serial port and reader thread.
#include "core/clock.h"
#include "frameencoder.h"
#include "link/linereader.h"
#include "link/serialportservice.h"
#include "scenarios.h"
#include "simprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <poll.h>

namespace {

// Upper bound for each wait; qWaitFor returns as soon as its condition holds.
constexpr int kLongWaitMs = 30000;

QByteArray bytesOf(const MeterFrame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), kFrameSize);
}

QByteArray scenarioBytes(Scenario s, quint64 index)
{
    return bytesOf(EncodeFrame(ScenarioFrame(s, index)));
}

MeterFrame frameOf(const QByteArray &bytes)
{
    MeterFrame frame{};
    // Copies exactly kFrameSize bytes; the caller must pass at least that many.
    std::copy_n(bytes.constData(), kFrameSize, frame.begin());
    return frame;
}

// The frame index whose bytes these are, searching the first few thousand.
std::optional<quint64> indexOf(Scenario s, const QByteArray &frame)
{
    // Returns the first match, so a frame that recurs in the scenario maps to its earliest index;
    // frames past 5000 are not found.
    for (quint64 k = 0; k < 5000; ++k)
        if (scenarioBytes(s, k) == frame) return k;
    return std::nullopt;
}

// Reads a simulator's line through the program's own reader thread: aligned on the first pause
// it sees, whole frames in order.
class FrameCollector
{
public:
    // m_clock is declared before m_reader, so it is built before the reader that takes it; keep
    // that order.
    explicit FrameCollector(const QString &port) : m_reader(m_clock)
    {
        m_opened = m_reader.open(port);
    }

    bool opened() const { return m_opened.ok; }

    // For a failure message: how far the reading got, and whether the port went away.
    QString diagnosis() const
    {
        QString text = QStringLiteral("%1 frames received").arg(m_frames.size());
        if (!m_opened.ok) text += QStringLiteral("; not opened: ") + m_opened.error.detail;
        if (!m_lost.isNull()) text += QStringLiteral("; the port was lost: ") + m_lost;
        return text;
    }

    bool align()
    {
        // Pumps events, gathering reader events, until an Aligned event has come.
        return QTest::qWaitFor(
            [&] {
                collect();
                return m_aligned;
            },
            kLongWaitMs);
    }

    QList<QByteArray> frames()
    {
        collect();
        return m_frames;
    }

    bool waitForFrames(qsizetype n)
    {
        // Each poll goes through frames(), which gathers new events first.
        return QTest::qWaitFor([&] { return frames().size() >= n; }, kLongWaitMs);
    }

    // Whether the reader said the line goes without pauses.
    bool toldNoPauses()
    {
        collect();
        return m_noPauses;
    }

    void send(const QByteArray &bytes) { m_reader.send(bytes); }

private:
    void collect()
    {
        // Each call adds the events taken now to what earlier calls gathered.
        for (const LinkEvent &event : m_reader.events().take()) {
            switch (event.kind) {
            case LinkEvent::Kind::Frame:
                m_frames.append(bytesOf(event.frame.frame));
                break;
            case LinkEvent::Kind::Aligned:
                m_aligned = true;
                break;
            case LinkEvent::Kind::DeviceLost:
                m_lost = event.reason;
                break;
            case LinkEvent::Kind::NoPauses:
                m_noPauses = event.none;
                break;
            // Drop reports are not used by these tests.
            case LinkEvent::Kind::Drops:
                break;
            }
        }
    }

    SystemClock m_clock;
    LineReader m_reader;
    LineReader::Opened m_opened;
    QList<QByteArray> m_frames;
    QString m_lost;
    bool m_aligned = false;
    bool m_noPauses = false;
};

// Waits until bytes wait on the port, or a while.
bool WaitForInput(const SerialPortService &port, int ms = kLongWaitMs)
{
    // Blocks up to ms for readable data on the port's descriptor; false on timeout or error.
    pollfd fd{port.descriptor(), POLLIN, 0};
    return ::poll(&fd, 1, ms) > 0 && (fd.revents & POLLIN);
}

// The frames must be consecutive frames of the scenario; returns the index of the first.
std::optional<quint64> checkConsecutive(Scenario s, const QList<QByteArray> &frames)
{
    // An empty list never counts as consecutive.
    if (frames.isEmpty()) return std::nullopt;
    // The first frame fixes the starting index; each later frame must be the next index.
    const auto first = indexOf(s, frames.first());
    if (!first) return std::nullopt;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const FrameFields expected = ScenarioFrame(s, *first + i);
        if (frames[i] != bytesOf(EncodeFrame(expected))) return std::nullopt;
        const DecodedReading got = DecodeFrame(frameOf(frames[i]), QLocale::c());
        // Beyond byte equality, the decoder must read the values the scenario meant.
        if (got.MainValue != DisplayValueNumber(expected.main) ||
            got.SecondValue != DisplayValueNumber(expected.second) || got.Hold != expected.hold ||
            got.Mem != expected.mem || got.StatMode != expected.statMode ||
            got.TypeText != TypeTextForCode(expected.typeCode))
            return std::nullopt;
    }
    return first;
}

} // namespace

class TestMeterSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void helpNamesEveryOption();
    void rejectsBadArguments_data();
    void rejectsBadArguments();
    void streamFollowsScenario_data();
    void streamFollowsScenario();
    void countEndsRunThroughLink();
    void linkReplacesOnlySymlinks();
    void answersStoredReadingsRequest();
    void burstNeverPauses();
    void startDelayKeepsLineSilent();
    void teeCarriesTheSameFrames();
    void unreadLineDoesNotBlock();
    void pacedStreamArrivesWholeAndCounted();
};

void TestMeterSim::initTestCase()
{
    // Every test here needs the simulator binary.
    QVERIFY2(QFileInfo(SimProcess::program()).isExecutable(), "METERSIM must name the simulator");
}

void TestMeterSim::helpNamesEveryOption()
{
    QProcess help;
    help.start(SimProcess::program(), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(kLongWaitMs));
    QCOMPARE(help.exitStatus(), QProcess::NormalExit);
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    // Help must name every option and every scenario.
    for (const char *option : {"--rate", "--count", "--scenario", "--link", "--burst", "--quiet",
                               "--start-delay", "--tee", "--paced", "--flood", "--help"})
        QVERIFY2(text.contains(QLatin1String(option)), option);
    for (const ScenarioInfo &info : AllScenarios())
        QVERIFY2(text.contains(info.name), qPrintable(info.name));
}

void TestMeterSim::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown scenario") << QStringList{"--scenario", "sawtooth"};
    QTest::newRow("zero rate") << QStringList{"--rate", "0"};
    QTest::newRow("rate not a number") << QStringList{"--rate", "fast"};
    QTest::newRow("negative count") << QStringList{"--count", "-3"};
    QTest::newRow("stray argument") << QStringList{"ramp"};
    QTest::newRow("negative start delay") << QStringList{"--start-delay", "-1"};
    QTest::newRow("start delay not a number") << QStringList{"--start-delay", "soon"};
    QTest::newRow("flood without paced") << QStringList{"--flood", "2"};
    QTest::newRow("paced burst") << QStringList{"--paced", "--burst"};
}

void TestMeterSim::rejectsBadArguments()
{
    QFETCH(QStringList, args);
    QProcess sim;
    sim.start(SimProcess::program(), args);
    QVERIFY(sim.waitForFinished(kLongWaitMs));
    // Bad arguments exit with 2, apart from the 1 that a refused --link gives below.
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardOutput().isEmpty()); // no slave path for a run that never began
    QVERIFY(!sim.readAllStandardError().isEmpty());
}

void TestMeterSim::streamFollowsScenario_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("ramp") << QStringLiteral("ramp");
    QTest::newRow("types") << QStringLiteral("types");
    QTest::newRow("stats") << QStringLiteral("stats");
    QTest::newRow("furnace") << QStringLiteral("furnace");
}

void TestMeterSim::streamFollowsScenario()
{
    QFETCH(QString, scenario);
    SimProcess sim;
    QVERIFY2(sim.start({"--scenario", scenario, "--rate", "20", "--quiet"}),
             qPrintable(sim.errorString()));
    FrameCollector collector(sim.slavePath());
    QVERIFY2(collector.align(), qPrintable(collector.diagnosis()));
    // Ten frames after alignment, consecutive from wherever the reader started.
    QVERIFY2(collector.waitForFrames(10), qPrintable(collector.diagnosis()));
    QVERIFY(checkConsecutive(*ScenarioFromName(scenario), collector.frames()));
}

void TestMeterSim::countEndsRunThroughLink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("meter"));
    SimProcess sim;
    QVERIFY2(sim.start({"--count", "20", "--rate", "10", "--link", link}),
             qPrintable(sim.errorString()));
    // The link must point at the slave path the simulator printed.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.slavePath());

    FrameCollector collector(link);
    QVERIFY2(collector.align(), qPrintable(collector.diagnosis()));
    // With --count 20 the simulator ends by itself, with exit code 0.
    QVERIFY(sim.waitForExit(kLongWaitMs));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // exists() follows the link and isSymLink() checks the link itself, so neither a target nor a
    // dangling link may remain.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());

    // Every frame up to the last one reached the reader before the simulator went away.
    const QList<QByteArray> frames = collector.frames();
    const auto first = checkConsecutive(Scenario::Ramp, frames);
    QVERIFY(first);
    // first plus the number received must be 20, so the last frame read is index 19; e.g. first 3
    // with 17 frames. Frames before alignment may be missing.
    QCOMPARE(*first + frames.size(), quint64{20});
}

void TestMeterSim::linkReplacesOnlySymlinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    const QString stale = dir.filePath(QStringLiteral("stale"));
    // A dangling symlink that the simulator may replace.
    QVERIFY(QFile::link(QStringLiteral("/nonexistent/tty"), stale));
    {
        SimProcess sim;
        QVERIFY2(sim.start({"--link", stale, "--quiet"}), qPrintable(sim.errorString()));
        QCOMPARE(QFileInfo(stale).symLinkTarget(), sim.slavePath());
        // Terminated, it still exits normally with 0 and removes the link.
        sim.stop();
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(!QFileInfo(stale).isSymLink());
    }

    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    SimProcess sim;
    // A regular file in the link's place is refused. No slave path is printed, the exit code is 1,
    // and the file keeps its content.
    QVERIFY(!sim.start({"--link", plain}));
    QVERIFY(sim.waitForExit());
    QCOMPARE(sim.exitCode(), 1);
    QVERIFY(sim.stderrLog().contains("not a symbolic link"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestMeterSim::answersStoredReadingsRequest()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "10"}), qPrintable(sim.errorString()));
    FrameCollector collector(sim.slavePath());
    QVERIFY2(collector.align(), qPrintable(collector.diagnosis()));
    QVERIFY2(collector.waitForFrames(2), qPrintable(collector.diagnosis()));

    // One byte 0xA1, the stored-readings request this test is about; stderr confirms the simulator
    // received it.
    collector.send(QByteArray(1, char(0xA1)));
    QVERIFY(sim.waitForStderr(" rx A1\n"));

    // The stored readings in order, then the ordinary stream again.
    auto storedAt = [&]() -> qsizetype {
        const QList<QByteArray> frames = collector.frames();
        return frames.indexOf(bytesOf(EncodeFrame(StoredReading(0))));
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const qsizetype at = storedAt();
                     // Waits for every stored reading plus two frames after them.
                     return at >= 0 && collector.frames().size() >= at + kStoredReadingCount + 2;
                 },
                 kLongWaitMs),
             qPrintable(collector.diagnosis()));
    const QList<QByteArray> frames = collector.frames();
    const qsizetype at = storedAt();
    // The ramp frames before the stored readings must be consecutive.
    QVERIFY(checkConsecutive(Scenario::Ramp, frames.mid(0, at)));
    for (int i = 0; i < kStoredReadingCount; ++i) {
        QCOMPARE(frames[at + i], bytesOf(EncodeFrame(StoredReading(i))));
        QVERIFY(DecodeFrame(frameOf(frames[at + i])).Mem);
    }
    const QList<QByteArray> after = frames.mid(at + kStoredReadingCount);
    // After the stored readings the ramp resumes, and its first frame lacks MEM.
    QVERIFY(checkConsecutive(Scenario::Ramp, after));
    QVERIFY(!DecodeFrame(frameOf(after.first())).Mem);
}

void TestMeterSim::burstNeverPauses()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--burst", "--quiet"}), qPrintable(sim.errorString()));
    QByteArray stream;
    {
        // Scoped, so this raw port is closed before the collector below opens the slave.
        SerialPortService port;
        QVERIFY(port.open(sim.slavePath()));
        // Frames follow one another with no gap: some offset cuts the stream into consecutive
        // frames.
        while (stream.size() < 40 * kFrameSize && WaitForInput(port))
            port.readWaiting(stream, 1 << 16);
    }
    bool consecutive = false;
    // Tries each offset until one splits the stream into consecutive ramp frames; a partial frame
    // at the end is left out.
    for (int offset = 0; offset < kFrameSize && !consecutive; ++offset) {
        QList<QByteArray> frames;
        for (qsizetype at = offset; at + kFrameSize <= stream.size(); at += kFrameSize)
            frames.append(stream.mid(at, kFrameSize));
        consecutive = checkConsecutive(Scenario::Ramp, frames).has_value();
    }
    QVERIFY(consecutive);

    // What the program's reader sees: no pause to align on, and it says so.
    FrameCollector collector(sim.slavePath());
    // With no pause to align on, the reader reports NoPauses and hands out no frame.
    QVERIFY2(QTest::qWaitFor([&] { return collector.toldNoPauses(); }, kLongWaitMs),
             qPrintable(collector.diagnosis()));
    QVERIFY(collector.frames().isEmpty());
}

void TestMeterSim::startDelayKeepsLineSilent()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--start-delay", "600", "--rate", "50"}), qPrintable(sim.errorString()));
    SerialPortService port;
    QVERIFY(port.open(sim.slavePath()));
    // Stops once stderr mentions frames/s. Then the stop log must report nothing sent, and the
    // port must hold nothing.
    QVERIFY(sim.waitForStderr("frames/s"));
    sim.stop();
    QVERIFY2(sim.stderrLog().contains("0 frames sent, 0 dropped"), sim.stderrLog().constData());
    QByteArray got;
    port.readWaiting(got, 1 << 16);
    QVERIFY(got.isEmpty());
}

void TestMeterSim::teeCarriesTheSameFrames()
{
    SimProcess sim;
    QVERIFY2(sim.start({"--tee", "--count", "20", "--rate", "20"}), qPrintable(sim.errorString()));
    // With --tee the second stdout line names a second slave, distinct from the first.
    const QString second = sim.secondLine();
    QVERIFY(!second.isEmpty() && second != sim.slavePath());

    FrameCollector mainReader(sim.slavePath()), teeReader(second);
    QVERIFY2(mainReader.align(), qPrintable(mainReader.diagnosis()));
    QVERIFY2(teeReader.align(), qPrintable(teeReader.diagnosis()));
    QVERIFY(sim.waitForExit(kLongWaitMs));
    // Neither line dropped a frame, so each reader should get every frame after its own alignment.
    QVERIFY2(sim.stderrLog().contains("20 frames sent, 0 dropped"), sim.stderrLog().constData());
    QVERIFY2(sim.stderrLog().contains("second line: 0 dropped"), sim.stderrLog().constData());

    // Both readers end on the last frame, in step with the scenario.
    for (FrameCollector *reader : {&mainReader, &teeReader}) {
        const QList<QByteArray> frames = reader->frames();
        const auto first = checkConsecutive(Scenario::Ramp, frames);
        QVERIFY2(first, qPrintable(reader->diagnosis()));
        QCOMPARE(*first + frames.size(), quint64{20});
    }
}

void TestMeterSim::unreadLineDoesNotBlock()
{
    // Nobody opens the slave: the kernel buffer fills, frames are dropped and counted, and the
    // run still ends on time.
    constexpr int kFrames = 5000; // well past what the kernel buffers for a pty
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "1000", "--count", QString::number(kFrames)}),
             qPrintable(sim.errorString()));
    // A longer wait than kLongWaitMs, for the whole unread run.
    QVERIFY(sim.waitForExit(120000));
    QCOMPARE(sim.exitCode(), 0);
    const QRegularExpression stats(QStringLiteral("(\\d+) frames sent, (\\d+) dropped"));
    const auto match = stats.match(QString::fromLocal8Bit(sim.stderrLog()));
    QVERIFY2(match.hasMatch(), sim.stderrLog().constData());
    const int sent = match.captured(1).toInt();
    const int dropped = match.captured(2).toInt();
    // Each frame is either sent or dropped; a drop count above zero shows the buffer really
    // filled.
    QCOMPARE(sent + dropped, kFrames);
    QVERIFY(dropped > 0);
}

// Byte by byte at the line's pace, frames back to back: the program's reader finds every frame
// after the quiet start, and each tells its number.
void TestMeterSim::pacedStreamArrivesWholeAndCounted()
{
    constexpr int kFrames = 60;
    SimProcess sim;
    // The start delay gives the quiet start the reader aligns on, since paced frames then follow
    // back to back.
    QVERIFY2(sim.start({"--paced", "--scenario", "count", "--rate", "53", "--count",
                        QString::number(kFrames), "--start-delay", "0.5"}),
             qPrintable(sim.errorString()));
    FrameCollector collector(sim.slavePath());
    QVERIFY2(collector.align(), qPrintable(collector.diagnosis()));
    QVERIFY2(collector.waitForFrames(kFrames), qPrintable(collector.diagnosis()));
    const QList<QByteArray> frames = collector.frames();
    // Exactly kFrames: none lost before alignment, none extra.
    QCOMPARE(frames.size(), kFrames);
    for (int n = 0; n < kFrames; ++n) {
        const DecodedReading r = DecodeFrame(frameOf(frames[n]));
        // Frame n must decode to count n from its two readings together.
        QCOMPARE(CountIndex(r.MainValue, r.SecondValue), std::optional<quint64>(quint64(n)));
    }
    QVERIFY(sim.waitForExit(kLongWaitMs));
    QVERIFY2(sim.stderrLog().contains(QStringLiteral("%1 frames sent").arg(kFrames).toUtf8()),
             sim.stderrLog().constData());
    // The count reaches past one display: the second reading carries the rest.
    QCOMPARE(CountIndex(DisplayValueNumber(ScenarioFrame(Scenario::Count, 123456).main),
                        DisplayValueNumber(ScenarioFrame(Scenario::Count, 123456).second)),
             std::optional<quint64>(123456));
    // A pair such as 12.5 and 0 yields no index.
    QCOMPARE(CountIndex(12.5, 0), std::nullopt);
}

QTEST_GUILESS_MAIN(TestMeterSim)
#include "tst_metersim.moc"
