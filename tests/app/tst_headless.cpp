// `vantrel --headless` end to end on the simulator's pseudo-terminal, with no display: it
// records every frame in order (and the alarms' rises and falls among them), loads no GUI
// library, says how it goes on stderr, and on SIGTERM stops with everything written; a port that
// cannot be opened is told as with a window.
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
#include <cstdio>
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
    void recordsUntilStopped_data();
    void recordsUntilStopped();
    void reattachesAfterAnUnplug();
    void recordingTakenAway_data();
    void recordingTakenAway();
    void portErrorsAsWithAWindow();
    void alarmsOnAFurnace();
};

void HeadlessTest::recordsUntilStopped_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    // A closed terminal: everything written all the same.
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void HeadlessTest::recordsUntilStopped()
{
    QFETCH(int, signal);
    if (SimProcess::program().isEmpty()) QSKIP("METERSIM is not set");
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "53", "--scenario", "count", "--quiet"}),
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

    QCOMPARE(::kill(pid_t(pid), signal), 0);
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
    // Each reading tells which frame it was made of (the count scenario): they follow each other
    // with none made up, none twice, and none missing but where the line lost it.
    qint64 previous = -1;
    qint64 skipped = 0;
    qint64 number = 0;
    for (const QByteArray &line : bytes.split('\n').mid(1)) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> row = line.trimmed().split(',');
        QCOMPARE(row.value(2).toLongLong(), ++number);
        const std::optional<quint64> index =
            CountIndex(row.value(5).toDouble(), row.value(6).toDouble());
        QVERIFY2(index && qint64(*index) > previous,
                 qPrintable(QStringLiteral("reading %1 (%2) is no frame sent after the one before")
                                .arg(number)
                                .arg(QString::fromUtf8(line.trimmed()))));
        if (previous >= 0) skipped += qint64(*index) - previous - 1;
        previous = qint64(*index);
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

void HeadlessTest::recordingTakenAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("deleted") << "delete"
                             << "was deleted or moved away.";
    QTest::newRow("replaced") << "replace"
                              << "was replaced by another file.";
    QTest::newRow("cut short") << "truncate"
                               << "was cut short by another program.";
}

// Another program takes the file away: the recorder must not go on writing where nobody finds
// it. It stops, says why, ends with 1 and keeps the journal for the next start with a window.
void HeadlessTest::recordingTakenAway()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    if (SimProcess::program().isEmpty()) QSKIP("METERSIM is not set");
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "20", "--quiet"}), qPrintable(sim.errorString()));
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("oven.csv"));
    QProcess vantrel;
    vantrel.setProcessEnvironment(Headless(home));
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", sim.slavePath(), "--record", path});
    QVERIFY(vantrel.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(LineCount(path) > 10, 60000);

    if (how == u"delete") {
        QVERIFY(QFile::remove(path));
    } else if (how == u"replace") {
        const QString other = home.filePath(QStringLiteral("other.csv"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone else's\n");
        file.close();
        QVERIFY(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else {
        QFile file(path);
        QVERIFY(file.resize(0));
    }

    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vantrel.exitCode(), 1);
    const QByteArray err = vantrel.readAllStandardError();
    QVERIFY2(err.contains("The recording stopped: ") && err.contains(said.toUtf8()),
             err.constData());
    const QString journal = home.filePath(QStringLiteral(".local/share/vantrel/journal.txt"));
    QVERIFY2(LineCount(journal) > 10, err.constData());
    if (how == u"replace") QCOMPARE(ReadAll(path), QByteArray("someone else's\n"));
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
            .contains(QStringLiteral("Cannot record to \"%1\": It is a folder.").arg(home.path())));
}

void HeadlessTest::alarmsOnAFurnace()
{
    if (SimProcess::program().isEmpty()) QSKIP("METERSIM is not set");
    // The line stays quiet until the recorder is up: the cycle starts with T1 at 20.
    SimProcess sim;
    QVERIFY2(sim.start({"--rate", "30", "--scenario", "furnace", "--start-delay", "3", "--quiet"}),
             qPrintable(sim.errorString()));
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("furnace.csv"));
    // A command in a folder with a blank, and an argument a shell would run.
    const QString script = home.filePath(QStringLiteral("on alarm.sh"));
    const QString told = home.filePath(QStringLiteral("told.txt"));
    const QString trap = home.filePath(QStringLiteral("trap"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "echo \"$VANTREL_ALARM $VANTREL_ALARM_READING $VANTREL_ALARM_INPUT "
                   "$VANTREL_ALARM_LIMIT $VANTREL_ALARM_LIMIT_VALUE $VANTREL_ALARM_VALUE "
                   "$VANTREL_ALARM_UNIT $VANTREL_ALARM_TIME $VANTREL_ALARM_SINCE $2\" >> \"$1\"\n");
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    QProcess vantrel;
    vantrel.setProcessEnvironment(Headless(home));
    vantrel.start(QStringLiteral(VANTREL_PROGRAM),
                  {"--headless", "--port", sim.slavePath(), "--record", path, "--alarm-low", "35",
                   "--alarm-high", "60", "--alarm-high", "second=70", "--alarm-delay", "0.5",
                   "--alarm-hysteresis", "2", "--alarm-unit", "C", "--on-alarm",
                   QStringLiteral("'%1' '%2' '$(touch %3)'").arg(script, told, trap)});
    QByteArray err;
    const auto alarmLines = [&] {
        err += vantrel.readAllStandardError();
        QList<QByteArray> lines;
        for (const QByteArray &line : err.split('\n'))
            if (line.startsWith("vantrel: alarm ") && !line.startsWith("vantrel: alarm limits"))
                lines.append(line.mid(9));
        return lines;
    };
    // One cycle: low rises and falls, high rises, the second's high rises and falls, high falls,
    // low rises again as it cools.
    QTRY_VERIFY_WITH_TIMEOUT(alarmLines().size() >= 7, 90000);
    QCOMPARE(::kill(pid_t(vantrel.processId()), SIGTERM), 0);
    QVERIFY(vantrel.waitForFinished(60000));
    QCOMPARE(vantrel.exitCode(), 0);
    QVERIFY2(err.contains("vantrel: alarm limits: main above 60, below 35; second above 70; in "
                          "\u2103; delay 0.5 s; hysteresis 2"),
             err.constData());
    const QList<QByteArray> lines = alarmLines();

    // Each line against the readings as recorded: a rise tells when the reading crossed and
    // comes with the first reading at least the delay later, every reading between beyond the
    // limit; a fall comes with the first reading back inside by the hysteresis.
    const SpreadsheetCsv::ReadResult recorded = SpreadsheetCsv::read(ReadAll(path));
    QVERIFY2(recorded.ok(), qPrintable(recorded.error));
    const QList<DataRecord> &rows = recorded.records;
    const auto rowAt = [&rows](const QByteArray &time) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (SpreadsheetCsv::timeField(rows[i].Arrival) == time) return i;
        return -1;
    };
    QStringList kinds;
    for (const QByteArray &line : lines) {
        // "alarm rises at T: T1 high limit 60 ℃; main reading 60.5 ℃; beyond it since S"
        const QString text = QString::fromUtf8(line);
        const QStringList words = text.split(u' ');
        QVERIFY2(words.size() == 17, qPrintable(text));
        const bool rises = words[1] == u"rises";
        const QByteArray time = words[3].chopped(1).toLatin1();
        const bool second = words[9] == u"second";
        const bool high = words[5] == u"high";
        const double limit = words[7].toDouble();
        const QByteArray since = words.last().toLatin1();
        const qsizetype at = rowAt(time);
        const qsizetype from = rowAt(since);
        QVERIFY2(at > 0 && from >= 0 && from <= at, qPrintable(text));
        const auto value = [&](qsizetype i) {
            return second ? rows[i].SecondValue : rows[i].Value;
        };
        const auto beyond = [&](qsizetype i) { return high ? value(i) > limit : value(i) < limit; };
        const auto back = [&](qsizetype i) {
            return high ? value(i) <= limit - 2 : value(i) >= limit + 2;
        };
        QCOMPARE(words[11].toDouble(), value(at));
        kinds.append(words[4] + u' ' + words[5] + (rises ? u'+' : u'-'));
        QVERIFY2(from == 0 || !beyond(from - 1), qPrintable(text));
        if (rises) {
            for (qsizetype i = from; i <= at; ++i)
                QVERIFY2(beyond(i), qPrintable(text));
            QVERIFY2(rows[from].Arrival.msecsTo(rows[at].Arrival) >= 500, qPrintable(text));
            QVERIFY2(rows[from].Arrival.msecsTo(rows[at - 1].Arrival) < 500, qPrintable(text));
        } else {
            QVERIFY2(back(at) && !back(at - 1), qPrintable(text));
        }
    }
    QCOMPARE(kinds.mid(0, 7), (QStringList{"T1 low+", "T1 low-", "T1 high+", "T2 high+", "T2 high-",
                                           "T1 high-", "T1 low+"}));

    // The recording holds each rise and fall told, in the same order, as a line of its own
    // right after the reading that decided it.
    QCOMPARE(recorded.events.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromUtf8(lines[i]);
        const QString time = text.section(u' ', 3, 3).chopped(1);
        const RunEvent &event = recorded.events[i];
        QCOMPARE(event.text,
                 QString(text).replace(QStringLiteral(" at %1:").arg(time), QStringLiteral(":")));
        QCOMPARE(SpreadsheetCsv::timeField(event.time), time.toLatin1());
        QCOMPARE(event.after, rowAt(time.toLatin1()) + 1);
    }

    // The command ran once for each, in order, with the facts in its environment, and no shell
    // ran the argument.
    const QList<QByteArray> commandLines = ReadAll(told).trimmed().split('\n');
    QCOMPARE(commandLines.size(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> facts = commandLines[i].split(' ');
        const QStringList words = QString::fromUtf8(lines[i]).split(u' ');
        QVERIFY2(facts.size() == 11, commandLines[i].constData());
        QCOMPARE(facts[0], words[1] == u"rises" ? "rise" : "fall");
        QCOMPARE(facts[2], words[4].toUtf8());
        QCOMPARE(facts[3], words[5].toUtf8());
        QCOMPARE(facts[4], words[7].toUtf8());
        QCOMPARE(facts[5], words[11].toUtf8());
        QCOMPARE(facts[6], "C");
        QCOMPARE(facts[7], words[3].chopped(1).toUtf8());
        QCOMPARE(facts[8], words.last().toUtf8());
        QCOMPARE(facts[9] + ' ' + facts[10], QStringLiteral("$(touch %1)").arg(trap).toUtf8());
    }
    QVERIFY(!QFileInfo::exists(trap));
}

QTEST_GUILESS_MAIN(HeadlessTest)
#include "tst_headless.moc"
