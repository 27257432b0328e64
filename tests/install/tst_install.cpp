// The program installs like a desktop program, and its Debian package holds what it should
// and depends on what it needs.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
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

const QString kDesktopFile = QStringLiteral("share/applications/vantrel.desktop");
const QString kIconFile = QStringLiteral("share/icons/hicolor/scalable/apps/vantrel.svg");

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void installIntoPrefix();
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
    for (const char *program : {"bin/vantrel", "bin/metersim"}) {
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
    QCOMPARE(files, (QStringList{"./usr/bin/metersim", "./usr/bin/vantrel", "./usr/" + kDesktopFile,
                                 "./usr/" + kIconFile}));

    // What is packed runs.
    const QString unpacked = out.filePath("root");
    QCOMPARE(RunProgram("dpkg-deb", {"-x", deb, unpacked}).exitCode, 0);
    const Run version = RunProgram(unpacked + "/usr/bin/vantrel", {"--version"});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.contains(VANTREL_VERSION_TEXT), qPrintable(version.out));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
