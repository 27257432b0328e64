// Alarms with a window, end to end: limits chosen and remembered, readings that cross them, the
// live panel's line (clear of every element of the panel), the tone through ALSA's default
// device, and the desktop notification sent to a real notification service on a private
// session bus the test starts. Without a service the program says so once and goes on.
#include "app/alarmcommands.h"
#include "app/commandmenu.h"
#include "appfixture.h"
#include "ui/panel/alarmdialog.h"
#include "ui/panel/alarmstrip.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <cstdlib>
#include <unistd.h>

namespace {

// Set in main() before anything can reach for a session bus or a sound device.
QString g_busSocket;
QString g_soundFile;

AlarmSettings Furnace()
{
    AlarmSettings s;
    s.main = {{true, 60}, {true, 35}};
    s.second = {{true, 70}, {false, 0}};
    s.unit = TemperatureUnit::Celsius;
    s.delaySeconds = 1;
    s.hysteresis = 2;
    return s;
}

} // namespace

class AlarmsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void withoutANotificationService();
    void toldOnThePanelBySoundAndOnTheDesktop();
    void judgedWhileTheFullLogWaits();
    void noSessionBus();
    void limitsChosenAndRemembered();

private:
    // The notifications the service was sent so far.
    QList<QJsonObject> notifications();
    bool feed(AppFixture &f, double main, double second, int atSecond);

    QProcess m_bus;
    QProcess m_service;
    QByteArray m_serviceOut;
};

void AlarmsTest::initTestCase()
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {"--session", "--nofork", "--nopidfile",
                 QStringLiteral("--address=unix:path=%1").arg(g_busSocket)});
    QVERIFY2(m_bus.waitForStarted(30000), "dbus-daemon is not installed (scripts/setup)");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(g_busSocket), 30000);
}

void AlarmsTest::cleanupTestCase()
{
    m_service.kill();
    m_service.waitForFinished(30000);
    m_bus.terminate();
    if (!m_bus.waitForFinished(30000)) m_bus.kill();
}

QList<QJsonObject> AlarmsTest::notifications()
{
    m_serviceOut += m_service.readAllStandardOutput();
    QList<QJsonObject> out;
    for (const QByteArray &line : m_serviceOut.split('\n'))
        if (line.startsWith('{')) out.append(QJsonDocument::fromJson(line).object());
    return out;
}

bool AlarmsTest::feed(AppFixture &f, double main, double second, int atSecond)
{
    f.clock.set(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 0)).addSecs(atSecond));
    FrameFields fields = Reading(main, second);
    fields.functionCode = 0; // T1/T2
    return f.send(fields);
}

void AlarmsTest::withoutANotificationService()
{
    // The bus runs, nothing owns the notifications' name: said once, and alarms go on.
    AppFixture f;
    QVERIFY(f.startOnline());
    auto *alarms = f.app->findChild<AlarmCommands *>();
    QVERIFY(alarms);
    alarms->apply(Furnace());
    QTRY_VERIFY_WITH_TIMEOUT(!alarms->notifier().problem().isEmpty(), 30000);
    QVERIFY2(alarms->notifier().problem().contains(QLatin1String("no desktop notification "
                                                                 "service")),
             qPrintable(alarms->notifier().problem()));
    QVERIFY(feed(f, 61, 20, 0));
    QVERIFY(feed(f, 62, 20, 1));
    AlarmStrip *strip = alarms->strip();
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->fullText().count(alarms->notifier().problem()), 1);
    QVERIFY(feed(f, 50, 20, 2));
    QVERIFY(feed(f, 61, 20, 3));
    QVERIFY(feed(f, 62, 20, 4));
    QCOMPARE(strip->fullText().count(alarms->notifier().problem()), 1);
    QCOMPARE(f.app->run().state().DataCount, 5);
}

void AlarmsTest::toldOnThePanelBySoundAndOnTheDesktop()
{
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QStringLiteral(NOTIFY_SERVICE), {});
    QVERIFY(m_service.waitForStarted(30000));
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_serviceOut += m_service.readAllStandardOutput()).startsWith("ready"), 30000);

    AppFixture f;
    QVERIFY(f.startOnline());
    auto *alarms = f.app->findChild<AlarmCommands *>();
    alarms->apply(Furnace());
    AlarmStrip *strip = alarms->strip();
    QVERIFY(strip->isHidden());

    QVERIFY(feed(f, 50, 47, 0));
    QVERIFY(feed(f, 61, 58, 1));
    QVERIFY(strip->isHidden()); // the delay runs
    QVERIFY(feed(f, 62, 59, 2));
    QVERIFY(strip->isVisible());
    QCOMPARE(strip->text(), QStringLiteral("ALARM  T1 above 60 \u2103 since 14:05:01"));

    // The line lies over no element of the panel, shown or hidden, and paints nothing outside
    // its place.
    for (QWidget *child : f.panel().findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != strip)
            QVERIFY2(!child->geometry().intersects(strip->geometry()),
                     qPrintable(child->objectName()));
    f.panel().grab(); // the background is kept as a picture after the first paint
    QCoreApplication::processEvents();
    const QImage with = f.panel().grab().toImage();
    strip->hide();
    const QImage without = f.panel().grab().toImage();
    strip->show();
    QCOMPARE(with.pixelColor(AlarmStrip::kPlace.topLeft() + QPoint(1, 1)), QColor(192, 0, 0));
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (!AlarmStrip::kPlace.contains(x, y) && with.pixel(x, y) != without.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));

    // The notification, as the service was sent it.
    QTRY_COMPARE_WITH_TIMEOUT(notifications().size(), 1, 30000);
    QJsonObject told = notifications().at(0);
    QCOMPARE(told.value("app").toString(), QStringLiteral("vantrel"));
    QCOMPARE(told.value("summary").toString(), QStringLiteral("Alarm: T1 above 60 \u2103"));
    QVERIFY2(told.value("body").toString().contains(QStringLiteral("62 \u2103")),
             qPrintable(told.value("body").toString()));
    QCOMPARE(told.value("urgency").toInt(), 2);
    const int riseId = told.value("id").toInt();

    // The tone went to the default device once: here a file.
    const QByteArray tone = AlarmTone();
    const auto played = [] {
        QFile file(g_soundFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(played().size(), tone.size(), 30000);
    QCOMPARE(played(), tone);
    QCOMPARE(alarms->sound().plays(), 1);

    // The second reading rises too; both stand on the line, oldest first.
    QVERIFY(feed(f, 75, 71, 3));
    QVERIFY(feed(f, 76, 72, 4));
    QCOMPARE(strip->fullText(), QStringLiteral("ALARM  T1 above 60 \u2103 since 14:05:01  \u00b7  "
                                               "T2 above 70 \u2103 since 14:05:03"));
    QTRY_COMPARE_WITH_TIMEOUT(notifications().size(), 2, 30000);

    // Back inside by the hysteresis: each falls, and its notification is replaced.
    QVERIFY(feed(f, 59, 69, 5));
    QCOMPARE(alarms->notifier().problem(), QString());
    QVERIFY(feed(f, 58, 68, 6));
    QVERIFY(strip->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(notifications().size(), 4, 30000);
    told = notifications().at(2);
    QCOMPARE(told.value("summary").toString(), QStringLiteral("Alarm over: T1 above 60 \u2103"));
    QCOMPARE(told.value("replaces").toInt(), riseId);
    QCOMPARE(told.value("urgency").toInt(), 1);

    // With the sound off, a rise plays nothing more.
    AlarmSettings quiet = Furnace();
    quiet.sound = false;
    alarms->apply(quiet);
    const int plays = alarms->sound().plays();
    QVERIFY(feed(f, 20, 20, 7));
    QVERIFY(feed(f, 20, 20, 8));
    QVERIFY(strip->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(notifications().size(), 5, 30000);
    QCOMPARE(alarms->sound().plays(), plays);
}

void AlarmsTest::judgedWhileTheFullLogWaits()
{
    // The full log's question is left open (Later): the log takes nothing, the alarms go on.
    AppFixture f;
    QVERIFY(f.startOnline());
    f.prompts.answers = {Prompts::Answer::Later};
    QVERIFY(f.fillLog(MaxLogSize, [](int) { return Reading(20); }));
    QCOMPARE(f.prompts.count("question"), 1);
    QVERIFY(f.app->run().state().isFull());
    AlarmSettings high = Furnace();
    high.delaySeconds = 0;
    f.app->findChild<AlarmCommands *>()->apply(high);
    f.pty->write(FrameBytes(Reading(70)));
    QTRY_COMPARE_WITH_TIMEOUT(f.app->run().alarms().standing().size(), 1, 30000);
    QCOMPARE(f.app->run().alarms().standing().at(0).value, std::optional<double>(70));
    QCOMPARE(f.app->run().state().DataCount, MaxLogSize);
}

void AlarmsTest::noSessionBus()
{
    DesktopNotifier notifier(QStringLiteral("unix:path=/nonexistent/bus"));
    QSignalSpy spy(&notifier, &DesktopNotifier::unavailable);
    QVERIFY(spy.isValid());
    AlarmEvent event;
    event.input = QStringLiteral("T1");
    notifier.notify(event);
    notifier.notify(event);
    QCOMPARE(spy.count(), 1);
    QVERIFY(notifier.problem().startsWith(QLatin1String("no session bus")));
}

void AlarmsTest::limitsChosenAndRemembered()
{
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("vantrel.conf")));
    AppFixture f;
    Application::Options options = AppFixture::noBridge();
    options.settings = &settings;
    f.start(options);
    auto *alarms = f.app->findChild<AlarmCommands *>();
    QCOMPARE(alarms->limitsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    QVERIFY(f.app->commandMenu()->menu()->actions().contains(alarms->limitsAction()));

    // The dialog as the user fills it in.
    AlarmDialog dialog(AlarmSettings(), TemperatureUnit::Fahrenheit, QStringLiteral("no bus"));
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("unit"))->currentText(),
             QStringLiteral("\u2109"));
    auto *high = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("mainHigh"));
    QVERIFY(!high->isEnabled());
    dialog.findChild<QCheckBox *>(QStringLiteral("mainHighOn"))->setChecked(true);
    QVERIFY(high->isEnabled());
    high->setValue(140.5);
    dialog.findChild<QCheckBox *>(QStringLiteral("secondLowOn"))->setChecked(true);
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("secondLow"))->setValue(-4);
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("delay"))->setValue(2.5);
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("hysteresis"))->setValue(1);
    dialog.findChild<QCheckBox *>(QStringLiteral("sound"))->setChecked(false);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("notice")));
    AlarmSettings expected;
    expected.main.high = {true, 140.5};
    expected.second.low = {true, -4};
    expected.unit = TemperatureUnit::Fahrenheit;
    expected.delaySeconds = 2.5;
    expected.hysteresis = 1;
    expected.sound = false;
    QCOMPARE(dialog.settings(), expected);

    // The menu entry applies what the dialog gives, and the next start has it.
    alarms->askLimits = [&](const AlarmSettings &current, const QString &) {
        return current == AlarmSettings() ? std::optional(expected) : std::nullopt;
    };
    alarms->limitsAction()->trigger();
    QCOMPARE(f.app->run().alarms().settings(), expected);
    f.app.reset();
    AppFixture next;
    next.start(options);
    QCOMPARE(next.app->run().alarms().settings(), expected);
    // A cancelled dialog changes nothing.
    auto *nextAlarms = next.app->findChild<AlarmCommands *>();
    nextAlarms->askLimits = [](const AlarmSettings &, const QString &) {
        return std::optional<AlarmSettings>();
    };
    nextAlarms->chooseLimits();
    QCOMPARE(next.app->run().alarms().settings(), expected);
}

int main(int argc, char *argv[])
{
    // A bus and a sound device of the test's own, named before anything looks for one.
    QTemporaryDir home;
    g_busSocket = home.filePath(QStringLiteral("bus"));
    g_soundFile = home.filePath(QStringLiteral("sound.raw"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(g_busSocket));
    {
        QFile asoundrc(home.filePath(QStringLiteral(".asoundrc")));
        if (!asoundrc.open(QIODevice::WriteOnly)) return 1;
        asoundrc.write("pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" +
                       QFile::encodeName(g_soundFile) + "\"\n  format \"raw\"\n}\n");
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QApplication app(argc, argv);
    AlarmsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alarmtelling.moc"
