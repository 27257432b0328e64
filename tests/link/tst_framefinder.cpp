// Frames found by the pauses the reader saw: the pause, the frame that follows it, the
// full-rate line without pauses, frames cut short, a reader held up by a busy machine, and what
// is counted as thrown away. Reads and times are made up, so every boundary of the rules is
// exact.
#include "link/framefinder.h"
#include "link/linknotice.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

constexpr SteadyNs kMs = 1'000'000;
constexpr SteadyNs kOpen = 1000 * kMs;

// One look at the line, `atMs` after the open: the bytes that waited (0: it found the line
// empty), read in `tookMs`.
struct Step
{
    double atMs;
    int bytes;
    double tookMs = 0;
};

SteadyNs At(double ms)
{
    return kOpen + SteadyNs(ms * double(kMs));
}

QByteArray Bytes(const QList<ArrivedFrame> &frames)
{
    QByteArray out;
    for (const ArrivedFrame &f : frames)
        out += QByteArray(reinterpret_cast<const char *>(f.frame.data()), kFrameSize);
    return out;
}

// How many frames two streams share from their start.
int CommonFrames(const QByteArray &a, const QByteArray &b)
{
    int n = 0;
    while ((n + 1) * kFrameSize <= std::min(a.size(), b.size()) &&
           a.mid(n * kFrameSize, kFrameSize) == b.mid(n * kFrameSize, kFrameSize))
        ++n;
    return n;
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class FrameFinderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void framesAreStampedWithTheLookThatCompletesThem();
    void lineWithoutPausesNeverAligns();
    void heldReaderNeverInventsAFrame_data();
    void heldReaderNeverInventsAFrame();
    void notice();
};

void FrameFinderTest::rules_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QList<int>>("frames"); // where each frame found starts in the stream
    QTest::addColumn<int>("droppedBytes");
    QTest::addColumn<int>("droppedBatches");
    QTest::addColumn<int>("realignments");
    QTest::addColumn<bool>("aligned");

    QTest::newRow("quiet after the open, then a frame")
        << QList<Step>{{20, 0}, {50, 18}} << QList<int>{0} << 0 << 0 << 0 << true;
    QTest::newRow("a frame 20 ms after the open, unseen pause: no boundary")
        << QList<Step>{{20, 18}} << QList<int>{} << 18 << 1 << 0 << false;
    QTest::newRow("a look 19.999 ms after the open is not yet quiet")
        << QList<Step>{{19.999, 0}, {19.9995, 18}} << QList<int>{} << 18 << 1 << 0 << false;
    QTest::newRow("bytes before the first pause belong to no frame")
        << QList<Step>{{5, 10}, {18, 8}, {38, 0}, {40, 18}} << QList<int>{18} << 18 << 1 << 0
        << true;
    QTest::newRow("frames each after a pause")
        << QList<Step>{{20, 0}, {100, 18}, {200, 18}, {300, 18}} << QList<int>{0, 18, 36} << 0 << 0
        << 0 << true;
    QTest::newRow("full rate: no pause, every 18 bytes a frame")
        << QList<Step>{{20, 0}, {30, 18}, {48.9, 18}, {67.8, 18}} << QList<int>{0, 18, 36} << 0 << 0
        << 0 << true;
    QTest::newRow("frames read together are cut at 18")
        << QList<Step>{{20, 0}, {30, 54}} << QList<int>{0, 18, 36} << 0 << 0 << 0 << true;
    QTest::newRow("a frame trickles in") << QList<Step>{{20, 0}, {30, 5}, {35, 6}, {49.9, 7}}
                                         << QList<int>{0} << 0 << 0 << 0 << true;
    QTest::newRow("a held reader's late bytes still join their frame")
        << QList<Step>{{20, 0}, {30, 7}, {80, 11}, {300, 7}} << QList<int>{0} << 0 << 0 << 0
        << true;
    QTest::newRow("bytes on either side of a pause the reader saw are never one frame")
        << QList<Step>{{20, 0}, {30, 7}, {50, 0}, {60, 11}, {70, 7}} << QList<int>{7} << 7 << 1 << 1
        << true;
    QTest::newRow("an empty look just under 20 ms sees no pause")
        << QList<Step>{{20, 0}, {30, 7}, {49.999, 0}, {50.5, 11}} << QList<int>{0} << 0 << 0 << 0
        << true;
    QTest::newRow("a read that took time: the pause counts from its end")
        << QList<Step>{{20, 0}, {30, 7, 5}, {54.9, 0}, {55.5, 11}} << QList<int>{0} << 0 << 0 << 0
        << true;
    QTest::newRow("a read that took time, then a full pause after its end")
        << QList<Step>{{20, 0}, {30, 7, 5}, {55, 0}, {60, 18}} << QList<int>{7} << 7 << 1 << 1
        << true;
    QTest::newRow("the first 18 of a longer burst are a frame, the rest is dropped")
        << QList<Step>{{20, 0}, {30, 25}, {50, 0}, {100, 18}} << QList<int>{0, 25} << 7 << 1 << 1
        << true;
    QTest::newRow("two cut frames, two realignments")
        << QList<Step>{{20, 0}, {30, 17}, {50, 0}, {60, 19}, {80, 0}} << QList<int>{17} << 18 << 2
        << 2 << true;
}

void FrameFinderTest::rules()
{
    QFETCH(QList<Step>, steps);
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    QByteArray stream;
    for (const Step &step : steps) {
        QByteArray bytes;
        for (int i = 0; i < step.bytes; ++i)
            bytes.append(char((stream.size() + i) % 251));
        stream += bytes;
        finder.look(bytes, At(step.atMs), At(step.atMs + step.tookMs), found);
    }
    QList<int> starts;
    for (const ArrivedFrame &f : found) {
        const int start = f.frame[0];
        starts << start;
        // The frame is the stream's 18 bytes from there, nothing else.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(f.frame.data()), kFrameSize),
                 stream.mid(start, kFrameSize));
    }
    QTEST(starts, "frames");
    QTEST(int(finder.drops().bytes), "droppedBytes");
    QTEST(int(finder.drops().batches), "droppedBatches");
    QTEST(int(finder.drops().realignments), "realignments");
    QTEST(finder.aligned(), "aligned");
}

void FrameFinderTest::framesAreStampedWithTheLookThatCompletesThem()
{
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    QVERIFY(finder.nextLook());
    finder.look({}, At(20), At(20), found);
    QVERIFY(finder.aligned());
    // Between whole frames nothing waits for a pause: no wake-ups on a healthy line.
    QVERIFY(!finder.nextLook());
    finder.look(QByteArray(10, 'a'), At(30), At(31), found);
    QVERIFY(found.isEmpty());
    QCOMPARE(finder.nextLook().value_or(0), At(51));
    finder.look(QByteArray(12, 'b'), At(40), At(40.5), found);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().steady, At(40));
    QCOMPARE(finder.pendingBytes(), 4);
    QCOMPARE(finder.nextLook().value_or(0), At(60.5));
    finder.look(QByteArray(14, 'c'), At(45), At(45), found);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.last().steady, At(45));
    QVERIFY(!finder.nextLook());
}

void FrameFinderTest::lineWithoutPausesNeverAligns()
{
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    // A byte every 19 ms for three seconds, the line looked at in between: never a pause,
    // never a frame.
    SteadyNs at = kOpen;
    for (int i = 0; i < 160; ++i) {
        at += 19 * kMs;
        finder.look({}, at - kMs, at - kMs, found);
        finder.look(QByteArray(1, char(i)), at, at, found);
    }
    QVERIFY(found.isEmpty());
    QVERIFY(!finder.aligned());
    QCOMPARE(finder.aligningSince(), kOpen);
    QCOMPARE(finder.drops().bytes, qint64(160));
    QCOMPARE(finder.drops().batches, qint64(1));
    // The first pause ends it.
    finder.look({}, at + 20 * kMs, at + 20 * kMs, found);
    QVERIFY(finder.aligned());
    finder.look(QByteArray(18, 'x'), at + 30 * kMs, at + 30 * kMs, found);
    QCOMPARE(found.size(), 1);

    // A new open counts afresh.
    finder.restart(at + kMs * 1000);
    QCOMPARE(finder.drops(), LinkDrops{});
    QVERIFY(!finder.aligned());
}

// A meter sends numbered frames byte by byte (one every 1.04 ms at 9600 baud) after a quiet
// start, at the full rate or with pauses; the reader looks whenever a busy machine lets it:
// often, or after holds of up to half a second. Every frame found is a frame that was sent, in
// order, and none is missed.
void FrameFinderTest::heldReaderNeverInventsAFrame_data()
{
    QTest::addColumn<double>("gapMs");    // the meter's pause between frames
    QTest::addColumn<int>("longestHold"); // ms the reader may be held between two looks
    QTest::newRow("full rate, held up to 100 ms") << 0.0 << 100;
    QTest::newRow("full rate, stopped up to 500 ms") << 0.0 << 500;
    QTest::newRow("10 a second, held up to 100 ms") << 81.25 << 100;
    QTest::newRow("10 a second, stopped up to 500 ms") << 81.25 << 500;
}

void FrameFinderTest::heldReaderNeverInventsAFrame()
{
    QFETCH(double, gapMs);
    QFETCH(int, longestHold);
    constexpr double kByteMs = 10.0 / 9.6;
    constexpr int kFrames = 3000;
    QByteArray sent;
    std::vector<double> arrival; // ms after the open, byte by byte
    double t = 30;               // the line is quiet for the first 30 ms
    for (int i = 0; i < kFrames; ++i) {
        for (int b = 0; b < kFrameSize; ++b) {
            // Numbered frames: no 18 bytes taken across a boundary are ever a frame sent.
            sent.append(char(b < 4 ? (i >> (8 * b)) & 0xFF : (i * 7 + b * 13) % 256));
            arrival.push_back(t);
            t += kByteMs;
        }
        t += gapMs;
    }
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator random(seed);
        FrameFinder finder;
        finder.restart(kOpen);
        QList<ArrivedFrame> found;
        std::size_t read = 0;
        // The reader saw the quiet start, so the line is aligned from the first byte on.
        finder.look({}, At(25), At(25), found);
        double now = 25;
        while (read < arrival.size()) {
            // Mostly prompt, now and then held up: by the scheduler, a loaded core, a stop.
            const int kind = random.bounded(10);
            now += kind < 7 ? random.bounded(2.0) : random.bounded(double(longestHold));
            const double before = now;
            std::size_t until = read;
            while (until < arrival.size() && arrival[until] <= before)
                ++until;
            now += random.bounded(0.2); // the read itself
            finder.look(QByteArrayView(sent).sliced(qsizetype(read), qsizetype(until - read)),
                        At(before), At(now), found);
            read = until;
        }
        const QByteArray got = Bytes(found);
        QVERIFY2(got.size() % kFrameSize == 0, "whole frames only");
        // Every frame sent, in order, none made up, none missed.
        QVERIFY2(sent == got, qPrintable(QStringLiteral("seed %1: %2 of %3 frames right")
                                             .arg(seed)
                                             .arg(CommonFrames(sent, got))
                                             .arg(kFrames)));
        QCOMPARE(finder.drops().realignments, qint64(0));
    }
}

void FrameFinderTest::notice()
{
    QCOMPARE(LinkNoticeText({}, false, "14:02"), QString());
    QCOMPARE(LinkNoticeText({7, 1, 1}, false, "14:02"),
             QStringLiteral("1 batch discarded since 14:02 (7 bytes, 1 realignment)"));
    QCOMPARE(LinkNoticeText({41, 3, 0}, false, "9:05"),
             QStringLiteral("3 batches discarded since 9:05 (41 bytes)"));
    const QStringList both = LinkNoticeText({1, 1, 0}, true, "14:02").split(u'\n');
    QCOMPARE(both.size(), 2);
    QVERIFY(both.first().contains(QStringLiteral("not paused")));
    QVERIFY(both.first().contains(QStringLiteral("frames cannot be found")));
    QCOMPARE(both.last(), QStringLiteral("1 batch discarded since 14:02 (1 byte)"));
}

QTEST_GUILESS_MAIN(FrameFinderTest)
#include "tst_framefinder.moc"
