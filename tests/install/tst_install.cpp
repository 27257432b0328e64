// The program installs like a desktop program, and its Debian package holds what it should,
// depends on what it needs and passes lintian; the udev rule it brings gives access to the
// bridge that start-up detection looks for.
#include "link/portnames.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end; the environment has no display unless one is passed on.
Run RunProgram(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The value of a key in the [Desktop Entry] group.
QString DesktopValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inEntry = false;
    for (const QString &line : lines) {
        if (line.startsWith(u'[')) inEntry = line == QLatin1String("[Desktop Entry]");
        if (inEntry && line.startsWith(key + u'=')) return line.mid(key.size() + 1);
    }
    return {};
}

// What `vantrel --headless` hands over to.
const char *const kHeadless = "libexec/vantrel/vantrel-headless";
const QString kDesktopFile = QStringLiteral("share/applications/vantrel.desktop");
const QString kIconFile = QStringLiteral("share/icons/hicolor/scalable/apps/vantrel.svg");
const QString kUdevRule = QStringLiteral("lib/udev/rules.d/70-vantrel.rules");
const QString kMetainfo = QStringLiteral("share/metainfo/invalid.vantrel.vantrel.metainfo.xml");
const QString kCopyright = QStringLiteral("share/doc/vantrel/copyright");
const QString kChangelog = QStringLiteral("share/doc/vantrel/changelog.gz");
const QStringList kManPages{QStringLiteral("share/man/man1/metersim.1.gz"),
                            QStringLiteral("share/man/man1/vantrel.1.gz")};

QString FindTool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The long options a program's --help lists.
QStringList HelpOptions(const QString &program)
{
    const Run help = RunProgram(program, {"--help"});
    QStringList names;
    const QRegularExpression option(QStringLiteral("(?:^|[ ,])--([a-z][a-z-]*)"));
    for (const QString &line : help.out.split(u'\n')) {
        if (!line.startsWith(QLatin1String("  -"))) continue; // the options block only
        auto match = option.globalMatch(line);
        while (match.hasNext())
            names.append(match.next().captured(1));
    }
    return names;
}

// The rule's keys: match keys with ==, assignments with = or +=.
struct UdevRule
{
    QMap<QString, QString> matches;
    QMap<QString, QString> assignments;
};

QList<UdevRule> ParseUdevRules(const QString &text)
{
    QList<UdevRule> rules;
    const QRegularExpression key(
        QStringLiteral("^\\s*([A-Z]+(?:\\{[^}]*\\})?)\\s*(==|!=|\\+=|=)\\s*\"([^\"]*)\"\\s*(,|$)"));
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        UdevRule rule;
        while (!line.isEmpty()) {
            const QRegularExpressionMatch m = key.match(line);
            if (!m.hasMatch()) return {}; // not a rule udev would read as meant
            (m.captured(2) == QLatin1String("==") ? rule.matches : rule.assignments)
                .insert(m.captured(1), m.captured(3));
            line = line.mid(m.capturedLength()).trimmed();
        }
        rules.append(rule);
    }
    return rules;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installIntoPrefix();
    void udevRuleGrantsTheDetectedBridge();
    void debianPackage();
};

void TestInstall::installIntoPrefix()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const Run install = RunProgram(QStringLiteral(CMAKE_COMMAND),
                                   {"--install", BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out + install.err));

    const QDir root(prefix.path());
    for (const char *program : {"bin/vantrel", "bin/metersim", kHeadless}) {
        const QFileInfo info(root.filePath(QString::fromLatin1(program)));
        QVERIFY2(info.isFile() && info.isExecutable(), program);
    }

    // The menu entry is valid and starts the installed program by the icon drawn for it.
    const QString desktop = root.filePath(kDesktopFile);
    QVERIFY(QFileInfo::exists(desktop));
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) QFAIL("desktop-file-validate is missing: run scripts/setup");
    const Run valid = RunProgram(validator, {desktop});
    QVERIFY2(valid.exitCode == 0 && valid.out.isEmpty(), qPrintable(valid.out + valid.err));
    const QString command = DesktopValue(desktop, "Exec").section(u' ', 0, 0);
    QCOMPARE(command, QStringLiteral("vantrel"));
    QVERIFY(QFileInfo(root.filePath("bin/" + command)).isExecutable());
    QCOMPARE(DesktopValue(desktop, "Icon"), QStringLiteral("vantrel"));
    QCOMPARE(DesktopValue(desktop, "Terminal"), QStringLiteral("false"));

    QFile icon(root.filePath(kIconFile));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&icon);
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), QLatin1String("svg"));
    QVERIFY(!svg.attributes().value("viewBox").isEmpty());
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));

    // The installed program answers without a display.
    const Run version = RunProgram(root.filePath("bin/vantrel"), {"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains(VANTREL_VERSION_TEXT), qPrintable(version.out));
    // --headless finds its program in the installation's libexec: the port is what fails.
    const Run headless = RunProgram(
        root.filePath("bin/vantrel"),
        {"--headless", "--port", prefix.filePath("ttyNone"), "--record", prefix.filePath("x.csv")});
    QCOMPARE(headless.exitCode, 1);
    QVERIFY2(headless.err.contains(QLatin1String("port error!")), qPrintable(headless.err));

    // Software centres list it: the AppStream metadata is valid and names what is installed.
    const QString appstream = FindTool("appstreamcli");
    if (appstream.isEmpty()) QFAIL("appstreamcli is missing: run scripts/setup");
    const Run metainfo = RunProgram(appstream, {"validate", "--no-net", root.filePath(kMetainfo)});
    QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out + metainfo.err));
    QFile metainfoFile(root.filePath(kMetainfo));
    QVERIFY(metainfoFile.open(QIODevice::ReadOnly));
    const QString metadata = QString::fromUtf8(metainfoFile.readAll());
    QVERIFY(metadata.contains(
        QStringLiteral("<launchable type=\"desktop-id\">vantrel.desktop</launchable>")));
    for (const char *program : {"vantrel", "metersim"})
        QVERIFY(metadata.contains(QStringLiteral("<binary>%1</binary>").arg(program)));
    QVERIFY(metadata.contains(QStringLiteral("<release version=\"%1\"").arg(VANTREL_VERSION_TEXT)));

    // The man pages: one for each program, telling every option its --help lists.
    for (const QString &page : kManPages) {
        const QString program = QFileInfo(page).fileName().section(u'.', 0, 0);
        const Run source = RunProgram("gzip", {"-dc", root.filePath(page)});
        QCOMPARE(source.exitCode, 0);
        const QStringList options = HelpOptions(root.filePath("bin/" + program));
        QVERIFY2(options.contains(QLatin1String("help")), qPrintable(program));
        for (const QString &option : options)
            QVERIFY2(source.out.contains(QStringLiteral("\\-\\-") +
                                         QString(option).replace(u'-', QLatin1String("\\-"))),
                     qPrintable(QStringLiteral("%1(1) does not tell --%2").arg(program, option)));
    }
    for (const QString &doc : {kCopyright, kChangelog, kUdevRule})
        QVERIFY2(QFileInfo(root.filePath(doc)).isFile(), qPrintable(doc));
}

// The rule tags the tty of every device the start-up detection takes for the meter's bridge
// (by its driver) with uaccess, before the seat rules (73-seat-late) act on the tag.
void TestInstall::udevRuleGrantsTheDetectedBridge()
{
    const QFileInfo ruleFile(QStringLiteral(VANTREL_SOURCE_DIR "/packaging/") +
                             QFileInfo(kUdevRule).fileName());
    QVERIFY(ruleFile.fileName().section(u'-', 0, 0).toInt() < 73);
    QFile file(ruleFile.filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<UdevRule> rules = ParseUdevRules(QString::fromUtf8(file.readAll()));
    QCOMPARE(rules.size(), 1);
    const UdevRule &rule = rules.first();
    QCOMPARE(rule.assignments, (QMap<QString, QString>{{"TAG", "uaccess"}}));
    QCOMPARE(rule.matches.value("SUBSYSTEM"), QStringLiteral("tty"));
    QCOMPARE(rule.matches.keys(), (QStringList{"DRIVERS", "SUBSYSTEM"}));
    const QString driver = rule.matches.value("DRIVERS");

    // A tty bound to that driver is what the detection finds; the same tty bound to a driver of
    // a similar name is not, so the two stay the same set of devices.
    for (const QString &bound : QStringList{driver, driver + QStringLiteral("x")}) {
        QTemporaryDir sys;
        QVERIFY(sys.isValid());
        QDir root(sys.path());
        QVERIFY(root.mkpath("bus/usb-serial/drivers/" + bound));
        QVERIFY(root.mkpath("class/tty/ttyUSB3/device"));
        QVERIFY(QFile::link(root.filePath("bus/usb-serial/drivers/" + bound),
                            root.filePath("class/tty/ttyUSB3/device/driver")));
        const auto found = DetectBridgePort(sys.path(), sys.path() + QStringLiteral("/no-by-id"));
        if (bound == driver)
            QCOMPARE(found.value_or(QString()), QStringLiteral("/dev/ttyUSB3"));
        else
            QVERIFY(!found);
    }
}

void TestInstall::debianPackage()
{
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: run scripts/setup").arg(tool)));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const Run pack =
        RunProgram(QStringLiteral(CPACK_COMMAND),
                   {"-G", "DEB", "--config", BUILD_DIR "/CPackConfig.cmake", "-B", out.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.out + pack.err));
    const QStringList debs = QDir(out.path()).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(out.path()).filePath(debs.first());

    const Run info = RunProgram("dpkg-deb", {"-I", deb});
    QCOMPARE(info.exitCode, 0);
    QVERIFY(info.out.contains(QLatin1String("Package: vantrel\n")));
    QVERIFY(info.out.contains(QStringLiteral("Version: ") + VANTREL_VERSION_TEXT));
    QVERIFY2(!info.out.contains(u';'), qPrintable(info.out)); // no CMake list leaked into it
    QString depends;
    for (const QString &line : info.out.split(u'\n'))
        if (line.trimmed().startsWith(QLatin1String("Depends:"))) depends = line;
    // From dpkg-shlibdeps (the libraries the programs link), the fonts the windows need and
    // the printing library loaded on the first print.
    for (const char *package :
         {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6",
          "fonts-liberation", "libcups2"})
        QVERIFY2(depends.contains(QRegularExpression(
                     QStringLiteral("[ ,]%1( |,|$)")
                         .arg(QRegularExpression::escape(QString::fromLatin1(package))))),
                 qPrintable(QStringLiteral("%1 not in %2").arg(package, depends)));

    const Run contents = RunProgram("dpkg-deb", {"-c", deb});
    QCOMPARE(contents.exitCode, 0);
    QStringList files;
    for (const QString &line : contents.out.split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u'd')) files << line.section(u' ', -1);
    files.sort();
    QStringList expected{"bin/metersim", "bin/vantrel", kHeadless,  kDesktopFile, kIconFile,
                         kUdevRule,      kMetainfo,     kCopyright, kChangelog};
    expected += kManPages;
    for (QString &file : expected)
        file.prepend(QLatin1String("./usr/"));
    expected.sort();
    QCOMPARE(files, expected);

    // lintian finds nothing to warn about (overrides only with a reason, in packaging/).
    const QString lintian = FindTool("lintian");
    if (lintian.isEmpty()) QFAIL("lintian is missing: run scripts/setup");
    const Run lint =
        RunProgram(lintian, {"--fail-on", "error,warning", "--tag-display-limit", "0", deb});
    QVERIFY2(lint.exitCode == 0, qPrintable(lint.out + lint.err));
    for (const QString &line : lint.out.split(u'\n'))
        QVERIFY2(!line.startsWith(QLatin1String("E: ")) && !line.startsWith(QLatin1String("W: ")),
                 qPrintable(lint.out));

    // The copyright file is in the machine-readable format, licence and all.
    const QString unpackedDoc = out.filePath("root/usr/") + kCopyright;

    // What is packed runs.
    const QString unpacked = out.filePath("root");
    QCOMPARE(RunProgram("dpkg-deb", {"-x", deb, unpacked}).exitCode, 0);
    QFile copyright(unpackedDoc);
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    const QString copyrightText = QString::fromUtf8(copyright.readAll());
    QVERIFY(copyrightText.startsWith(QLatin1String(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    for (const char *field :
         {"\nFiles: *\n", "\nLicense: GPL-3+\n", "/usr/share/common-licenses/GPL-3"})
        QVERIFY2(copyrightText.contains(QLatin1String(field)), field);
    const Run version = RunProgram(unpacked + "/usr/bin/vantrel", {"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains(VANTREL_VERSION_TEXT), qPrintable(version.out));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
