// What is remembered between runs: kept in its file and read back by the next run, nothing
// without a file or with something other than a file in its place, and a window place used
// only where it lies whole on a screen.
#include "core/settings.h"
#include "core/userfolder.h"
#include "core/usertexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs each private slot as one test case through QTEST_GUILESS_MAIN; a slot ending in
// _data fills the table of rows that the slot of the same name is run once for.
class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptForTheNextRun();
    void nothingWithoutAFile();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void defaultFileAsQSettingsNamesIt();
    void userFolder_data();
    void userFolder();
    void damagedPlaceIsNone();
    void alarmLimitsKept();
    void fitsOnScreens_data();
    void fitsOnScreens();
};

// One Settings object writes, and a second one on the same file reads. The inner scope ends the
// first object before the second is made, so only what reached the file can pass.
void SettingsTest::keptForTheNextRun()
{
    // The temporary folder and everything in it go when the test ends, so each run starts without
    // a settings file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vantrel.conf"));
    {
        Settings settings(file);
        QVERIFY(settings.remembers());
        // A new file holds no full scale, and no frame under any window name; windowFrame's result
        // tests false when nothing is kept.
        QCOMPARE(settings.fullScale(), QString());
        QVERIFY(!settings.windowFrame(QStringLiteral("graph")));
        settings.setFullScale(QStringLiteral("40"));
        settings.setWindowFrame(QStringLiteral("graph"), QRect(120, 80, 824, 590));
        // It is the folder holding the file that is kept, "runs", and not the file's own path.
        settings.rememberFolderOf(dir.filePath(QStringLiteral("runs/monday.txt")));
    } // written as it goes
    Settings next(file);
    QCOMPARE(next.fullScale(), QStringLiteral("40"));
    QCOMPARE(next.windowFrame(QStringLiteral("graph")), QRect(120, 80, 824, 590));
    // Only the name given to setWindowFrame has a frame; "main" was never set.
    QVERIFY(!next.windowFrame(QStringLiteral("main")));
    QCOMPARE(next.lastFolder(), dir.filePath(QStringLiteral("runs")));
}

void SettingsTest::nothingWithoutAFile()
{
    // Made without a path: remembers() is false and every setter leaves its getter empty, even on
    // the same object.
    Settings settings;
    QVERIFY(!settings.remembers());
    settings.setFullScale(QStringLiteral("40"));
    settings.setWindowFrame(QStringLiteral("main"), QRect(0, 0, 950, 678));
    settings.rememberFolderOf(QStringLiteral("/tmp/x.txt"));
    QCOMPARE(settings.fullScale(), QString());
    QVERIFY(!settings.windowFrame(QStringLiteral("main")));
    QCOMPARE(settings.lastFolder(), QString());
}

void SettingsTest::onlyARegularFileIsRead_data()
{
    // Each row puts something at the settings path before Settings opens it, and says whether the
    // settings are read and kept there. A link to a regular file counts as that file, and a path
    // with nothing yet is used, since a file can be made there.
    QTest::addColumn<QString>("kind"); // what stands at the settings path
    QTest::addColumn<bool>("read");
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("nothing yet") << "none" << true;
}

void SettingsTest::onlyARegularFileIsRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vantrel.conf"));
    // The path in the file system's encoding, for the POSIX calls below that take a char pointer.
    const QByteArray native = QFile::encodeName(path);
    // A regular file holding a full scale of "40"; only the link row points the settings path at
    // it.
    const QString real = dir.filePath(QStringLiteral("dotfiles.conf"));
    {
        // QSettings writes the INI file when raw leaves this scope, before anything is put at the
        // settings path.
        QSettings raw(real, QSettings::IniFormat);
        raw.setValue(QStringLiteral("chart/fullScale"), QStringLiteral("40"));
    }
    // Each kind is made with owner-only permissions; a failing call fails the row at once.
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    if (kind == QLatin1String("folder")) QCOMPARE(::mkdir(native.constData(), 0700), 0);
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(QFile::encodeName(real).constData(), native.constData()), 0);
    // For the pipe and the folder a warning is expected: the "settings: " prefix followed by the
    // passed-over text naming the path and the kind. QTest fails a row on a warning it was not
    // told of, and also when an expected one never comes.
    if (!read)
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("settings: ") +
                                        UserText::SettingsPassedOver(
                                            path, kind == QLatin1String("fifo")
                                                      ? QStringLiteral("a named pipe (FIFO)")
                                                      : QStringLiteral("a folder"))));

    // Made on a thread of its own: one that hangs on the pipe fails the test instead of holding
    // it, and is let go by a writer that comes and goes.
    std::unique_ptr<Settings> settings;
    // The lambda captures settings by reference and assigns it on the new thread; it is read only
    // after wait() has returned.
    std::unique_ptr<QThread> maker(
        QThread::create([&] { settings = std::make_unique<Settings>(path); }));
    maker->start();
    // wait() gives false if the constructor is still running after 30 seconds.
    const bool made = maker->wait(QDeadlineTimer(30000));
    // Opening the pipe for writing and closing it again gives a reader that blocks on it a writer
    // and then end of file, so the thread can finish before maker is destroyed; destroying a
    // QThread that is still running aborts the process.
    if (!made && kind == QLatin1String("fifo")) {
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        maker->wait();
    }
    // Checked only after the thread has been let go, so a hang is reported as a failure with this
    // message.
    QVERIFY2(made, "the settings hung on what stands at their path");

    QCOMPARE(settings->remembers(), read);
    // Only the link row leads to the file written above; the row with nothing yet starts empty.
    QCOMPARE(settings->fullScale(),
             kind == QLatin1String("link") ? QStringLiteral("40") : QString());
    // Writing and syncing in every row, the refused ones too, shows that a write leaves the pipe
    // and the folder in place.
    settings->setFullScale(QStringLiteral("200"));
    settings->sync();
    settings.reset();
    // What stood there is left as it was.
    struct stat st
    {
    };
    // lstat looks at the entry itself, and does not follow it.
    QCOMPARE(::lstat(native.constData(), &st), 0);
    if (kind == QLatin1String("fifo")) QVERIFY(S_ISFIFO(st.st_mode));
    if (kind == QLatin1String("folder")) QVERIFY(S_ISDIR(st.st_mode));
    // Where the settings were read, a new Settings on the same path sees the 200 written through
    // the first one.
    if (read) QCOMPARE(Settings(path).fullScale(), QStringLiteral("200"));
}

void SettingsTest::defaultFileAsQSettingsNamesIt()
{
    QTemporaryDir config;
    // With XDG_CONFIG_HOME pointing at a temporary folder and both names set, a default QSettings
    // names <config>/<organization>/<application>.conf. The variable and the names stay set for
    // the rest of the process.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("vantrel"));
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    QCOMPARE(Settings::defaultFile(), QSettings().fileName());
    QCOMPARE(Settings::defaultFile(), config.filePath(QStringLiteral("vantrel/vantrel.conf")));
}

void SettingsTest::userFolder_data()
{
    // Rows that are expected not to count as a user folder: an empty path, a missing one, a plain
    // file, a folder without permissions, the folders the kernel fills (/proc, /sys, /dev), and a
    // link into /proc.
    QTest::addColumn<QString>("folder"); // "TMP" stands for a folder of the test's
    QTest::addColumn<bool>("users");
    QTest::newRow("a folder") << "TMP" << true;
    QTest::newRow("the root") << "/" << true;
    QTest::newRow("none") << "" << false;
    QTest::newRow("gone") << "TMP/gone" << false;
    QTest::newRow("a file") << "TMP/file" << false;
    QTest::newRow("no way in") << "TMP/locked" << false;
    QTest::newRow("the kernel's processes") << "/proc" << false;
    QTest::newRow("inside them") << "/proc/self/fd" << false;
    QTest::newRow("the kernel's objects") << "/sys/class" << false;
    QTest::newRow("the devices") << "/dev" << false;
    QTest::newRow("a link to /proc") << "TMP/link" << false;
}

void SettingsTest::userFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, users);
    QTemporaryDir dir;
    // Opening for writing creates an empty plain file; it stays open until the row ends.
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Mode 0 leaves no permission to list or enter the folder.
    QCOMPARE(::mkdir(QFile::encodeName(dir.filePath(QStringLiteral("locked"))).constData(), 0), 0);
    QCOMPARE(
        ::symlink("/proc", QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
    // Root passes permission checks, so the mode-0 folder would be entered and the row could not
    // hold.
    if (folder.endsWith(QLatin1String("locked")) && ::geteuid() == 0)
        QSKIP("root enters every folder");
    // replace() changes folder in place; rows without "TMP", such as "/proc", are passed
    // unchanged.
    QCOMPARE(IsUserFolder(folder.replace(QLatin1String("TMP"), dir.path())), users);
}

void SettingsTest::damagedPlaceIsNone()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vantrel.conf"));
    {
        QSettings raw(file, QSettings::IniFormat);
        // Stored as a text that is no rectangle, and as a null QRect; both must read as no frame.
        raw.setValue(QStringLiteral("windows/main"), QStringLiteral("left of the door"));
        raw.setValue(QStringLiteral("windows/graph"), QRect());
    }
    Settings settings(file);
    QVERIFY(!settings.windowFrame(QStringLiteral("main")));
    QVERIFY(!settings.windowFrame(QStringLiteral("graph")));
}

void SettingsTest::alarmLimitsKept()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vantrel.conf"));
    AlarmSettings alarms;
    // Every field is given a value that differs from a default-constructed AlarmSettings, so the
    // comparison after the round trip would catch a field that was not kept.
    alarms.main = {{true, 850.5}, {false, -20}};
    alarms.second = {{false, 0}, {true, 2}};
    alarms.unit = TemperatureUnit::Fahrenheit;
    alarms.delaySeconds = 2.5;
    alarms.hysteresis = 1.5;
    alarms.sound = false;
    {
        Settings settings(file);
        QCOMPARE(settings.alarms(), AlarmSettings()); // all off at first
        settings.setAlarms(alarms);
    }
    QCOMPARE(Settings(file).alarms(), alarms);
    // A Settings without a file gives the defaults; nothing from the file leaks into it.
    QCOMPARE(Settings().alarms(), AlarmSettings());

    // An edited file: a limit that is no number is off, a negative delay none.
    {
        QSettings raw(file, QSettings::IniFormat);
        // Only these four keys are overwritten. The rest of what setAlarms wrote stays in the
        // file, which is why the hysteresis below is still 1.5.
        raw.setValue(QStringLiteral("alarms/mainHigh"), QStringLiteral("hot"));
        // "nan" is refused like any other text, so the limit reads as off.
        raw.setValue(QStringLiteral("alarms/secondLow"), QStringLiteral("nan"));
        raw.setValue(QStringLiteral("alarms/delay"), -3);
        raw.setValue(QStringLiteral("alarms/unit"), QStringLiteral("R"));
    }
    const AlarmSettings read = Settings(file).alarms();
    QVERIFY(!read.main.high.on);
    QVERIFY(!read.second.low.on);
    QCOMPARE(read.delaySeconds, 0.0);
    // An unknown unit word leaves unit empty, and the test reads that as false.
    QVERIFY(!read.unit);
    QCOMPARE(read.hysteresis, 1.5);
}

void SettingsTest::fitsOnScreens_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<bool>("fits");
    // One screen of 1920 by 1050 at the origin; the second screen of two starts at x 1920.
    const QList<QRect> one{QRect(0, 0, 1920, 1050)};
    const QList<QRect> two{QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};
    QTest::newRow("inside") << QRect(100, 100, 950, 678) << one << true;
    // Worked edge: x 970 + 950 = 1920 and y 372 + 678 = 1050, so the frame ends exactly at the
    // screen's corner and fits. One pixel further, 971 + 950 = 1921, and it does not.
    QTest::newRow("at the corner") << QRect(970, 372, 950, 678) << one << true;
    QTest::newRow("a pixel over") << QRect(971, 372, 950, 678) << one << false;
    QTest::newRow("above the top") << QRect(100, -5, 950, 678) << one << false;
    QTest::newRow("on a screen now gone") << QRect(2000, 100, 950, 678) << one << false;
    QTest::newRow("on the second screen") << QRect(2000, 100, 950, 678) << two << true;
    // From x 1500 to 2450 the frame crosses x 1920. The two screens together cover it, but it lies
    // whole on neither, so it is refused.
    QTest::newRow("across both") << QRect(1500, 100, 950, 678) << two << false;
    QTest::newRow("no screen") << QRect(0, 0, 10, 10) << QList<QRect>() << false;
    QTest::newRow("smaller screen than window")
        << QRect(0, 0, 950, 678) << QList<QRect>{QRect(0, 0, 800, 600)} << false;
}

void SettingsTest::fitsOnScreens()
{
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(bool, fits);
    QCOMPARE(FitsOnScreens(frame, screens), fits);
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
