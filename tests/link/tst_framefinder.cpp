// Frames found by arrival times: the pause, the frame that follows it, the full-rate line without
// pauses, frames cut short, and what is counted as thrown away. Times are made up, so every
// boundary of the rules is exact.
#include "link/framefinder.h"
#include "link/linknotice.h"

#include <QTest>

namespace {

constexpr SteadyNs kMs = 1'000'000;
constexpr SteadyNs kOpen = 1000 * kMs;

// One event on the line: `bytes` read together at `atMs` after the open, or (bytes 0) a
// look at a quiet line.
struct Step
{
    double atMs;
    int bytes;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class FrameFinderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void arrivalIsTheReadThatCompletesTheFrame();
    void lineWithoutPausesNeverAligns();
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
    QTest::newRow("a frame right after a 20 ms silence needs no look")
        << QList<Step>{{20, 18}} << QList<int>{0} << 0 << 0 << 0 << true;
    QTest::newRow("a look 19.999 ms after the open is not yet quiet")
        << QList<Step>{{19.999, 0}, {19.9995, 18}} << QList<int>{} << 18 << 1 << 0 << false;
    QTest::newRow("bytes in the open's first 20 ms belong to no frame")
        << QList<Step>{{5, 10}, {18, 8}, {40, 18}} << QList<int>{18} << 18 << 1 << 0 << true;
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
    QTest::newRow("bytes on either side of a 20 ms pause are never one frame")
        << QList<Step>{{20, 0}, {30, 7}, {50, 11}, {60, 7}} << QList<int>{7} << 7 << 1 << 1 << true;
    QTest::newRow("a gap just under 20 ms joins")
        << QList<Step>{{20, 0}, {30, 7}, {49.999, 11}} << QList<int>{0} << 0 << 0 << 0 << true;
    QTest::newRow("a cut frame is dropped once the line is quiet")
        << QList<Step>{{20, 0}, {30, 7}, {49.9, 0}, {50, 0}, {60, 18}} << QList<int>{7} << 7 << 1
        << 1 << true;
    QTest::newRow("the first 18 of a longer burst are a frame, the rest is dropped")
        << QList<Step>{{20, 0}, {30, 25}, {100, 18}} << QList<int>{0, 25} << 7 << 1 << 1 << true;
    QTest::newRow("two cut frames, two realignments")
        << QList<Step>{{20, 0}, {30, 17}, {60, 19}, {90, 0}} << QList<int>{17} << 18 << 2 << 2
        << true;
}

void FrameFinderTest::rules()
{
    QFETCH(QList<Step>, steps);
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    QByteArray stream;
    for (const Step &step : steps) {
        const SteadyNs at = kOpen + SteadyNs(step.atMs * double(kMs));
        if (step.bytes == 0) {
            finder.quiet(at);
            continue;
        }
        QByteArray bytes;
        for (int i = 0; i < step.bytes; ++i)
            bytes.append(char((stream.size() + i) % 251));
        stream += bytes;
        finder.feed(bytes, at, found);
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

void FrameFinderTest::arrivalIsTheReadThatCompletesTheFrame()
{
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    finder.feed(QByteArray(10, 'a'), kOpen + 30 * kMs, found);
    QVERIFY(found.isEmpty());
    QCOMPARE(finder.nextDecision().value_or(0), kOpen + 50 * kMs);
    finder.feed(QByteArray(12, 'b'), kOpen + 40 * kMs, found);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().arrival, kOpen + 40 * kMs);
    QCOMPARE(finder.pendingBytes(), 4);
    finder.feed(QByteArray(14, 'c'), kOpen + 45 * kMs, found);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.last().arrival, kOpen + 45 * kMs);
    // Between whole frames nothing waits for a pause: no wake-ups on a healthy line.
    QVERIFY(!finder.nextDecision());
}

void FrameFinderTest::lineWithoutPausesNeverAligns()
{
    FrameFinder finder;
    finder.restart(kOpen);
    QList<ArrivedFrame> found;
    // A byte every 19 ms for three seconds: never a pause, never a frame.
    SteadyNs at = kOpen;
    for (int i = 0; i < 160; ++i) {
        at += 19 * kMs;
        finder.quiet(at - kMs);
        finder.feed(QByteArray(1, char(i)), at, found);
    }
    QVERIFY(found.isEmpty());
    QVERIFY(!finder.aligned());
    QCOMPARE(finder.aligningSince(), kOpen);
    QCOMPARE(finder.drops().bytes, qint64(160));
    QCOMPARE(finder.drops().batches, qint64(1));
    // The first pause ends it.
    finder.quiet(at + 20 * kMs);
    QVERIFY(finder.aligned());
    finder.feed(QByteArray(18, 'x'), at + 30 * kMs, found);
    QCOMPARE(found.size(), 1);

    // A new open counts afresh.
    finder.restart(at + kMs * 1000);
    QCOMPARE(finder.drops(), LinkDrops{});
    QVERIFY(!finder.aligned());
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
