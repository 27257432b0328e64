// Any byte stream, any timing: seeded random streams through a real pseudo-terminal into the
// whole program. It never crashes or hangs, never logs more readings than the bytes could hold,
// and every reading it logs decodes from 18 bytes that went down the line as one piece.
#include "appfixture.h"
#include "core/readingrules.h"

#include <QRandomGenerator>
#include <QSet>

namespace {

// A pause that must be seen as a frame boundary: where bytes that make no whole frames end.
// The link's threshold is 20 ms, but a pause is seen only by a reader that looks during it, and
// a reader held up past its end (an instrumented build on a loaded machine) cannot: these get
// room for that. The threshold itself is driven exactly in the frame finder's tests.
constexpr int kQuietMs = 45;

// One piece of the stream as the sender meant it (a frame, junk, a cut frame), written in one
// or more chunks with pauses between them.
struct Piece
{
    QByteArray bytes;
    QList<int> cuts;   // chunk ends inside bytes, ascending, the last is bytes.size()
    QList<int> pauses; // ms after each chunk
};

class StreamMaker
{
public:
    explicit StreamMaker(quint32 seed) : m_random(seed) {}

    QList<Piece> make(int pieces)
    {
        QList<Piece> out;
        while (out.size() < pieces) {
            if (bounded(0, 10) == 0) {
                // A short remnant waits on the line, then a frame trickles in whose first
                // bytes make 18 with it: a count alone cannot tell this from a frame.
                const int remnant = bounded(1, 18);
                out.append(whole(frame().right(remnant), bounded(kQuietMs, kQuietMs + 30)));
                out.append(Piece{frame(), {18 - remnant, 18}, {bounded(1, 15), 80}});
                continue;
            }
            out.append(next());
        }
        return out;
    }

    QByteArray frame()
    {
        FrameFields f = Reading(bounded(-2000, 2000) / 10.0, bounded(-2000, 2000) / 10.0,
                                bounded(0, 8), bounded(0, 4));
        f.statMode = bounded(0, 4);
        f.hold = bounded(0, 2);
        f.hours = quint8(bounded(0, 24));
        f.minutes = quint8(bounded(0, 60));
        return FrameBytes(f);
    }

private:
    int bounded(int low, int high) { return int(m_random.bounded(low, high)); }

    Piece whole(QByteArray bytes, int pause) { return Piece{bytes, {int(bytes.size())}, {pause}}; }

    Piece next()
    {
        switch (bounded(0, 8)) {
        case 0: { // random bytes in random chunk sizes
            QByteArray junk(bounded(1, 80), Qt::Uninitialized);
            for (char &c : junk)
                c = char(bounded(0, 256));
            Piece p{junk, {}, {}};
            for (int end = 0; end < junk.size();) {
                end = qMin(int(junk.size()), end + bounded(1, 40));
                p.cuts.append(end);
                p.pauses.append(bounded(0, 3) == 0 ? 0 : bounded(1, 40));
            }
            // Frames carry no marker: only a pause can end junk. Junk that ran straight into
            // the next frame's head would be 18 bytes no gate could tell from a frame.
            p.pauses.last() = bounded(kQuietMs, kQuietMs + 35);
            return p;
        }
        case 1: // a frame, then a pause as the meter makes
        case 2:
            return whole(frame(), bounded(30, 120));
        case 3:
            return whole(frame(), 0); // frames back to back
        case 4: {                     // a frame that trickles in
            const int cut = bounded(1, 18);
            return Piece{frame(), {cut, 18}, {bounded(0, 15), bounded(30, 100)}};
        }
        case 5: { // 17, 19 or 36 bytes in one piece
            static constexpr int kSizes[] = {17, 19, 36};
            const int size = kSizes[bounded(0, 3)];
            QByteArray bytes = frame() + frame();
            return whole(bytes.left(size), bounded(kQuietMs, 100));
        }
        case 6:
            return whole(QByteArray(), bounded(300, 700)); // a long silence
        default:
            return whole(frame(), bounded(0, 2) ? 60 : 5);
        }
    }

    QRandomGenerator m_random;
};

QString Key(const QString &data, const QString &func, double value)
{
    return data + u'|' + func + u'|' + QString::number(value, 'g', 17);
}

void AddWindows(QSet<QString> &keys, const QByteArray &bytes)
{
    for (qsizetype at = 0; at + kFrameSize <= bytes.size(); ++at) {
        MeterFrame frame{};
        std::copy_n(bytes.constData() + at, kFrameSize, reinterpret_cast<char *>(frame.data()));
        const DecodedReading r = DecodeFrame(frame);
        keys.insert(Key(DataTextFor(r), r.TypeText, r.MainValue));
    }
}

} // namespace

class AnyStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomStreams_data();
    void randomStreams();
};

void AnyStreamTest::randomStreams_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("vanish"); // the device goes away in the middle of a frame at the end
    const quint32 fromEnv = qEnvironmentVariableIntValue("VANTREL_ANYSTREAM_SEED");
    if (fromEnv) QTest::newRow("seed from the environment") << fromEnv << bool(fromEnv % 2);
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
        QTest::addRow("seed %u", seed) << seed << (seed % 3 == 0);
}

void AnyStreamTest::randomStreams()
{
    QFETCH(quint32, seed);
    QFETCH(bool, vanish);
    AppFixture f;
    QVERIFY(f.startOnline());
    StreamMaker maker(seed);

    QSet<QString> together; // what 18 bytes written as one piece decode to
    QByteArray sent;
    auto play = [&](const Piece &piece) {
        AddWindows(together, piece.bytes);
        int from = 0;
        for (int i = 0; i < piece.cuts.size(); ++i) {
            const QByteArray chunk = piece.bytes.mid(from, piece.cuts[i] - from);
            from = piece.cuts[i];
            if (!chunk.isEmpty() && !f.pty->write(chunk)) return false;
            sent += chunk;
            if (piece.pauses[i] > 0) QTest::qWait(piece.pauses[i]);
        }
        return true;
    };
    for (const Piece &piece : maker.make(40))
        QVERIFY(play(piece));

    SharedState &s = f.app->run().state();
    if (vanish) {
        const QByteArray half = maker.frame().left(9);
        QVERIFY(f.pty->write(half));
        sent += half;
        f.pty->closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!f.app->link().isOpen(), 10000);
        QCOMPARE(f.app->link().state(), MeterLink::State::Closed);
        QVERIFY(!f.bar().label("Label1_0")->isHidden());
    } else {
        // A frame alone after a silence is logged once the stream's leftovers are gone; when it
        // is, everything written before it has been through the program.
        const QByteArray last = FrameBytes(Reading(4321.5, -987.6, 7, 3));
        const QString lastData = QStringLiteral("4321.5/-987.6");
        bool through = false;
        for (int attempt = 0; attempt < 10 && !through; ++attempt) {
            QTest::qWait(100);
            QVERIFY(play(Piece{last, {kFrameSize}, {0}}));
            through = QTest::qWaitFor(
                [&] { return s.DataCount > 0 && s.record(s.DataCount).DataText == lastData; },
                3000);
        }
        QVERIFY2(through, "the program stopped logging a clean frame after the stream");
    }

    // Never more readings than the bytes could hold.
    QVERIFY2(
        s.DataCount <= sent.size() / kFrameSize,
        qPrintable(QStringLiteral("%1 readings from %2 bytes").arg(s.DataCount).arg(sent.size())));
    QCOMPARE(f.table().model()->gridRowCount(), s.DataCount + 2);

    // Each reading decodes from 18 bytes of one piece.
    for (int n = 1; n <= s.DataCount; ++n) {
        const DataRecord &r = s.record(n);
        QCOMPARE(r.No, n);
        QVERIFY2(together.contains(Key(r.DataText, r.FuncText, r.Value)),
                 qPrintable(QStringLiteral("reading %1 (%2 %3) was never sent as one piece")
                                .arg(n)
                                .arg(r.DataText, r.FuncText)));
    }
}

QTEST_MAIN(AnyStreamTest)
#include "tst_anystream.moc"
