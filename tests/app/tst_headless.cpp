// `vantrel --headless` end to end on the simulator's pseudo-terminal, with no display: it
// records every frame in order, loads no GUI library, says how it goes on stderr, and on
// SIGTERM stops with everything written; a port that cannot be opened is told as with a window.
#include "core/meterframe.h"
#include "core/receivecycle.h"
#include "core/spreadsheetcsv.h"
#include "frameencoder.h"
#include "link/porterrors.h"
#include "ptypair.h"
#include "scenarios.h"
#include "simprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qsizetype LineCount(const QString &path)
{
    return ReadAll(path).count('\n');
}

// No display and a home of its own (the journal goes there).
QProcessEnvironment Headless(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    return env;
}

} // namespace

class HeadlessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsUntilSigterm();
    void reattachesAfterAnUnplug();
    void portErrorsAsWithAWindow();
};

void HeadlessTest::recordsUntilSigterm()
{
    if (SimProcess::program().isEmpty()) QSKIP("METERSIM is not set");
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "53", "--scenario", "mixed", "--quiet"}),
             qPrintable(sim.errorString()));
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("oven.csv"));
    QProcess vantrel;
    vantrel.setProcessEnvironment(Headless(home));
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", sim.slavePath(), "--record", path});
    QVERIFY(vantrel.waitForStarted(30000));
    QByteArray err;
    const auto errHas = [&](const char *text) {
        err += vantrel.readAllStandardError();
        return err.contains(text);
    };
    QTRY_VERIFY_WITH_TIMEOUT(errHas("ONLINE"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(LineCount(path) > 150, 60000);

    // The process that runs is the headless program, and no GUI library is in it.
    const qint64 pid = vantrel.processId();
    QVERIFY(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                .symLinkTarget()
                .endsWith(QStringLiteral("/vantrel-headless")));
    const QByteArray maps = ReadAll(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.contains("libQt6Core"));
    QVERIFY(maps.contains("libQt6SerialPort"));
    QVERIFY2(!maps.contains("libQt6Widgets") && !maps.contains("libQt6Gui"), maps.constData());
    // The journal keeps the readings meanwhile.
    const QString journal = home.filePath(QStringLiteral(".local/share/vantrel/journal.txt"));
    QVERIFY(QFileInfo::exists(journal));

    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vantrel.exitCode(), 0);
    errHas("");
    const QList<QByteArray> lines = err.split('\n');
    const QByteArray last = lines.size() > 1 ? lines[lines.size() - 2] : QByteArray();
    QVERIFY2(last.startsWith("vantrel: stopped; OFFLINE "), err.constData());

    // Every reading the status counted is in the file, numbered without a gap, in the order the
    // simulator sent them and none twice. A frame may be missing only where the line lost it (a
    // batch discarded for want of a pause, on a busy machine), never between the link and the
    // file.
    const QByteArray bytes = ReadAll(path);
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(bytes);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QVERIFY2(last.contains(QStringLiteral("; %1 readings, %1 recorded").arg(back.total).toUtf8()),
             last.constData());
    const qint64 discarded =
        QString::fromUtf8(last).section(QStringLiteral("; "), -1).section(u' ', 0, 0).toLongLong();
    // The main and second columns a frame makes (the format itself is tested elsewhere).
    const auto columns = [](quint64 index) {
        const DataRecord r = RecordOfFrame(EncodeFrame(ScenarioFrame(Scenario::Mixed, index)),
                                           QStringLiteral("K"), QDateTime::currentDateTime());
        return SpreadsheetCsv::line(r, 1).split(',').mid(5, 2);
    };
    quint64 next = 0; // the simulator's frame index the next reading may be
    qint64 skipped = 0;
    qint64 number = 0;
    for (const QByteArray &line : bytes.split('\n').mid(1)) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> row = line.trimmed().split(',');
        QCOMPARE(row.value(2).toLongLong(), ++number);
        const QList<QByteArray> shown{row.value(5), row.value(6)};
        // The line is opened a while after the simulator began: the first one is further on.
        const quint64 window = number == 1 ? 3000 : 40;
        quint64 index = next;
        while (index < next + window && columns(index) != shown)
            ++index;
        QVERIFY2(index < next + window, qPrintable(QStringLiteral("reading %1 (%2) is not the "
                                                                  "stream's next frame")
                                                       .arg(number)
                                                       .arg(QString::fromUtf8(line))));
        if (number > 1) skipped += qint64(index - next);
        next = index + 1;
    }
    QVERIFY2(skipped == 0 || discarded > 0,
             qPrintable(QStringLiteral("%1 frames missing, no batch discarded").arg(skipped)));
    // Everything was written: the journal's work is done.
    QVERIFY(!QFileInfo::exists(journal));
}

void HeadlessTest::reattachesAfterAnUnplug()
{
    if (SimProcess::program().isEmpty()) QSKIP("METERSIM is not set");
    QTemporaryDir home;
    const QString link = home.filePath(QStringLiteral("meter"));
    const QString path = home.filePath(QStringLiteral("oven.csv"));
    auto sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--rate", "20", "--link", link, "--quiet"}),
             qPrintable(sim->errorString()));
    QProcess vantrel;
    vantrel.setProcessEnvironment(Headless(home));
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", link, "--record", path, "--interval", "0"});
    QByteArray err;
    const auto errHas = [&](const char *text) {
        err += vantrel.readAllStandardError();
        return err.contains(text);
    };
    QTRY_VERIFY_WITH_TIMEOUT(LineCount(path) > 10, 60000);
    sim.reset(); // unplugged
    QTRY_VERIFY_WITH_TIMEOUT(errHas("waiting for the meter to come back"), 60000);
    const qsizetype before = LineCount(path);
    sim = std::make_unique<SimProcess>();
    QVERIFY2(sim->start({"--rate", "20", "--link", link, "--quiet"}),
             qPrintable(sim->errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(errHas("the meter is back"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(LineCount(path) > before + 10, 60000);
    QCOMPARE(::kill(pid_t(vantrel.processId()), SIGINT), 0);
    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitCode(), 0);
    // One recording on: numbered on without a break.
    const QByteArray bytes = ReadAll(path);
    QVERIFY(SpreadsheetCsv::read(bytes).ok());
    qint64 expected = 1;
    for (const QByteArray &line : bytes.split('\n').mid(1))
        if (!line.isEmpty()) QCOMPARE(line.split(',').value(2).toLongLong(), expected++);
}

void HeadlessTest::portErrorsAsWithAWindow()
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("none.csv"));
    const QString port = home.filePath(QStringLiteral("ttyNone"));
    QProcess vantrel;
    vantrel.setProcessEnvironment(Headless(home));
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", port, "--record", path});
    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    const QString expected =
        PortErrorMessage({PortError::Kind::NotFound, port, port, {}}).replace(u'\n', u' ');
    QVERIFY2(err.contains(QStringLiteral("vantrel: ") + expected), qPrintable(err));
    // Nothing was begun: no file made, and no journal.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".local/share/vantrel"))));
    // A folder is no file for a recording.
    PtyPair pty;
    QVERIFY(pty.isValid());
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", pty.slavePath(), "--record", home.path()});
    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitCode(), 1);
    QVERIFY(
        QString::fromLocal8Bit(vantrel.readAllStandardError())
            .contains(QStringLiteral("cannot record to \"%1\": It is a folder.").arg(home.path())));
}

QTEST_GUILESS_MAIN(HeadlessTest)
#include "tst_headless.moc"
