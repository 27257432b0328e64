// What the program remembers between runs, across two runs on the same settings file: the full
// scale, and the main and graph windows' places, which are used only where they lie whole on
// one of the screens there are now (two screens here, as the offscreen platform is told). The
// real program starts whatever stands at the settings file's place.
#include "appfixture.h"
#include "core/settings.h"
#include "core/usertexts.h"
#include "ui/common/trendcontrols.h"
#include "ui/graph/graphform.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>

namespace {

const QRect kLeftScreen(0, 0, 1920, 1080);
const QRect kRightScreen(1920, 0, 1280, 1024);

// One run of the program on the settings file, ended as the user ends it.
struct Run
{
    Settings settings;
    AppFixture f;

    explicit Run(const QString &file) : settings(file)
    {
        Application::Options options = AppFixture::noBridge();
        options.settings = &settings;
        f.start(options);
    }
    void end() { f.app->mainForm()->close(); }
};

} // namespace

class RememberedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptFromRunToRun();
    void placeOffTheScreensIsIgnored_data();
    void placeOffTheScreensIsIgnored();
    void startsWithAPipeForSettings();

private:
    QTemporaryDir m_dir;
};

void RememberedTest::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::screens().at(1)->availableGeometry(), kRightScreen);
}

void RememberedTest::keptFromRunToRun()
{
    const QString file = m_dir.filePath(QStringLiteral("kept.conf"));
    QPoint mainDefault;
    {
        Run first(file);
        mainDefault = first.f.app->mainForm()->pos();
        first.f.app->mainForm()->move(2100, 150); // on the right-hand screen
        first.f.app->openGraphWindow();
        first.f.app->graphForm()->move(40, 60);
        first.f.panel().trend().fullScaleBox()->setCurrentText(QStringLiteral("40"));
        first.f.panel().trend().applyFullScale();
        first.end();
    }
    Run second(file);
    MainForm *main = second.f.app->mainForm();
    QCOMPARE(main->pos(), QPoint(2100, 150));
    QVERIFY(main->pos() != mainDefault);
    QCOMPARE(second.f.panel().trend().fullScaleText(), QStringLiteral("40"));
    QCOMPARE(second.f.app->run().state().YRange, 40);
    second.f.app->openGraphWindow();
    QCOMPARE(second.f.app->graphForm()->pos(), QPoint(40, 60));
    QCOMPARE(second.f.app->graphForm()->trend().fullScaleText(), QStringLiteral("40"));
    second.end();
}

void RememberedTest::placeOffTheScreensIsIgnored_data()
{
    QTest::addColumn<QRect>("mainPlace");
    QTest::addColumn<QRect>("graphPlace");
    QTest::addColumn<QString>("fullScale");
    // A screen unplugged, a place half off the edge, and a hand-edited file.
    QTest::newRow("a screen now gone")
        << QRect(4000, 100, 950, 678) << QRect(-900, 0, 818, 562) << "40";
    QTest::newRow("across the edge")
        << QRect(1500, 100, 950, 678) << QRect(1000, 900, 818, 562) << "400";
    QTest::newRow("nonsense") << QRect() << QRect(0, 0, -5, 3) << "12x";
}

void RememberedTest::placeOffTheScreensIsIgnored()
{
    QFETCH(QRect, mainPlace);
    QFETCH(QRect, graphPlace);
    QFETCH(QString, fullScale);
    const QString file = m_dir.filePath(QStringLiteral("%1.conf").arg(QTest::currentDataTag()));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("windows/main"), mainPlace);
        raw.setValue(QStringLiteral("windows/graph"), graphPlace);
        raw.setValue(QStringLiteral("chart/fullScale"), fullScale);
    }
    Run run(file);
    // Where the program puts them when it knows no place: on a screen, whole.
    MainForm *main = run.f.app->mainForm();
    QVERIFY(FitsOnScreens(QRect(main->pos(), main->size()), {kLeftScreen}));
    run.f.app->openGraphWindow();
    GraphForm *graph = run.f.app->graphForm();
    QVERIFY(FitsOnScreens(QRect(graph->pos(), graph->size()), {kLeftScreen}));
    // A scale the list does not hold is not taken.
    QCOMPARE(run.f.panel().trend().fullScaleText(),
             fullScale == QLatin1String("40") ? QStringLiteral("40") : QStringLiteral("400"));
    run.end();
}

namespace {

// Whether the process has its own handler for the signal yet (/proc's SigCgt mask).
bool Catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace

void RememberedTest::startsWithAPipeForSettings()
{
    // A named pipe where the settings are kept: reading it would wait for a writer for ever.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("config/vantrel")));
    const QString file = home.filePath(QStringLiteral("config/vantrel/vantrel.conf"));
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    PtyPair line;
    QVERIFY(line.isValid());
    QProcess vantrel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTREL_TALLY_ON_TERM"), QStringLiteral("1"));
    vantrel.setProcessEnvironment(env);
    vantrel.start(qEnvironmentVariable("VANTREL_BUILD_DIR") + QStringLiteral("/src/app/vantrel"),
                  {QStringLiteral("--port"), line.slavePath()});
    QVERIFY(vantrel.waitForStarted(30000));
    // Up and running: its handler of SIGTERM is set once the windows stand.
    const bool started =
        QTest::qWaitFor([&] { return Catches(vantrel.processId(), SIGTERM); }, 60000);
    if (!started) vantrel.kill();
    QVERIFY2(started, "the program did not come up");
    vantrel.terminate();
    QVERIFY(vantrel.waitForFinished(30000));
    QCOMPARE(vantrel.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(vantrel.readAllStandardError());
    QVERIFY2(
        err.contains(QStringLiteral("settings: ") +
                     UserText::SettingsPassedOver(file, QStringLiteral("a named pipe (FIFO)"))),
        qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("vantrel: 0 frames logged")), qPrintable(err));
    struct stat st
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
}

// Two screens side by side, told to the offscreen platform before it starts.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    const QString screens = config.filePath(QStringLiteral("screens.json"));
    QFile json(screens);
    if (!json.open(QIODevice::WriteOnly) || json.write(R"({"screens": [
            {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080},
            {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})") < 0)
        return 1;
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    QApplication app(argc, argv);
    RememberedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_remembered.moc"
