// When alarms rise and fall, over made-up readings and times: limits, delay, hysteresis, OL,
// unit and input changes, gaps, and limits changed while an alarm stands. Then the same rules
// fed by logged frames, the rises and falls the run's owner keeps with its log, the words a rise
// and a fall are told in, and the headless recorder's alarm options with the alarm command's
// words.
#include "core/alarmcommand.h"
#include "core/alarmmonitor.h"
#include "core/alarmtexts.h"
#include "core/headlessoptions.h"
#include "core/receivecycle.h"
#include "core/runlog.h"
#include "testdata.h"

#include <cmath>
#include <QSignalSpy>
#include <QTest>

namespace {

// Start of every step's time, at a +01:00 offset that appears in the told lines' timestamps.
const QDateTime kStart(QDate(2026, 12, 13), QTime(14, 0), Qt::OffsetFromUTC, 3600);

// One reading: its time in seconds from kStart, the main and second display ("OL", "-" for a
// hidden second reading, else a number), the unit letter ("" for none) and the function.
struct Step
{
    double t;
    QString main;
    QString second = QStringLiteral("-");
    QString unit = QStringLiteral("C");
    // The default function puts T1 on the main display and T2 on the second, which is how Brief
    // labels them in most rows.
    InputFunction function = InputFunction::T1_T2;
};

// "-" gives a default Display, which stands for a hidden reading; "OL" gives a shown one with its
// second flag set and value 0; anything else gives a shown value parsed from the text.
AlarmInput::Display DisplayOf(const QString &text)
{
    if (text == QLatin1String("-")) return {};
    if (text == QLatin1String("OL")) return {true, true, 0};
    return {true, false, text.toDouble()};
}

AlarmInput InputOf(const Step &step)
{
    AlarmInput in;
    in.time = kStart.addMSecs(qint64(step.t * 1000));
    in.unit = TemperatureUnitOfLetter(step.unit);
    in.function = step.function;
    in.main = DisplayOf(step.main);
    in.second = DisplayOf(step.second);
    return in;
}

// Seconds as a decimal: 3400 ms prints "3.4", 3000 ms prints "3".
QString Seconds(const QDateTime &time)
{
    return QString::number(kStart.msecsTo(time) / 1000.0);
}

// "+T1 high 850C @3 since 0 =854": rise or fall, input, limit, when, since when, value; a fall
// for another cause than the reading names it ("(limit)", "(input)").
QString Brief(const AlarmEvent &e)
{
    QString limit = QStringLiteral("open");
    if (e.kind != AlarmKind::Open)
        limit = QStringLiteral("%1 %2%3")
                    .arg(e.kind == AlarmKind::High ? QStringLiteral("high") : QStringLiteral("low"))
                    .arg(std::round(e.limit * 100) / 100)
                    .arg(e.unit ? TemperatureUnitLetter(*e.unit) : QString());
    QString out = QStringLiteral("%1%2 %3 @%4 since %5")
                      .arg(QChar(e.rises ? u'+' : u'-'))
                      .arg(e.input, limit, Seconds(e.time), Seconds(e.since));
    if (e.cause == AlarmEvent::Cause::LimitChanged) return out + QStringLiteral(" (limit)");
    if (e.cause == AlarmEvent::Cause::InputChanged) return out + QStringLiteral(" (input)");
    // An event without a value is printed "=OL".
    return out +
           (e.value ? QStringLiteral(" =") + QString::number(*e.value) : QStringLiteral(" =OL"));
}

// Each limit is a pair of whether it is on and its value; an omitted one is off at 0. The limits
// are in Celsius unless a row changes the unit.
AlarmSettings Limits(std::optional<double> mainHigh, std::optional<double> mainLow = {},
                     std::optional<double> secondHigh = {}, std::optional<double> secondLow = {})
{
    AlarmSettings s;
    s.main = {{mainHigh.has_value(), mainHigh.value_or(0)},
              {mainLow.has_value(), mainLow.value_or(0)}};
    s.second = {{secondHigh.has_value(), secondHigh.value_or(0)},
                {secondLow.has_value(), secondLow.value_or(0)}};
    s.unit = TemperatureUnit::Celsius;
    return s;
}

// Copies the settings and sets the delay before a rise, in seconds, and the hysteresis a fall must
// clear.
AlarmSettings With(AlarmSettings s, double delay, double hysteresis = 0)
{
    s.delaySeconds = delay;
    s.hysteresis = hysteresis;
    return s;
}

} // namespace

// Registered so QTest data columns and the spy's arguments can carry these types.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(AlarmSettings)
Q_DECLARE_METATYPE(AlarmEvent)

class AlarmsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test starts in the C locale; told switches to German for one check and back.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void risesAndFalls_data();
    void risesAndFalls();
    void limitsChangedWhileStanding();
    void fromLoggedFrames();
    void theLogKeepsItsEvents();
    void told_data();
    void told();
    void headlessOptions_data();
    void headlessOptions();
    void commandWords_data();
    void commandWords();
};

// Each row feeds steps through one AlarmRules and expects the told events as Brief lines, in
// order.
void AlarmsTest::risesAndFalls_data()
{
    QTest::addColumn<AlarmSettings>("settings");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("events");

    const AlarmSettings high850 = Limits(850);
    // 850 is not above 850; 850.1 rises, and a reading back at 850 already counts as inside.
    QTest::newRow("high: above rises, at the limit falls")
        << high850 << QList<Step>{{0, "840"}, {1, "850"}, {2, "850.1"}, {3, "851"}, {4, "850"}}
        << QStringList{"+T1 high 850C @2 since 2 =850.1", "-T1 high 850C @4 since 2 =850"};
    QTest::newRow("low: below rises, at the limit falls")
        << Limits({}, 20) << QList<Step>{{0, "20"}, {1, "19.9"}, {2, "20"}}
        << QStringList{"+T1 low 20C @1 since 1 =19.9", "-T1 low 20C @2 since 1 =20"};
    // With a 3 s delay the reading at 2.9 s is too early; 3.4 s is the first at or past 3 s after
    // the first reading beyond, so the rise comes then with since 0.
    QTest::newRow("delay: rises at the first reading once it ran out")
        << With(high850, 3) << QList<Step>{{0, "851"}, {1, "852"}, {2.9, "853"}, {3.4, "854"}}
        << QStringList{"+T1 high 850C @3.4 since 0 =854"};
    // 849 at 2 s starts the count again from the next reading beyond, at 3 s; 5 s is 2 s on and 6
    // s is 3 s on, so it rises at 6 since 3.
    QTest::newRow("delay: a reading back inside starts it again")
        << With(high850, 3)
        << QList<Step>{{0, "851"}, {2, "849"}, {3, "851"}, {5, "851"}, {6, "851"}}
        << QStringList{"+T1 high 850C @6 since 3 =851"};
    // A high of 850 with hysteresis 5 falls at 845 or lower, so 849 and 845.1 keep it standing.
    QTest::newRow("hysteresis: falls only back inside by that much")
        << With(high850, 0, 5) << QList<Step>{{0, "851"}, {1, "849"}, {2, "845.1"}, {3, "845"}}
        << QStringList{"+T1 high 850C @0 since 0 =851", "-T1 high 850C @3 since 0 =845"};
    // On a low limit the hysteresis lies above: 20 + 2 = 22 is needed to fall, and 21.9 is not
    // enough.
    QTest::newRow("hysteresis on a low limit")
        << With(Limits({}, 20), 0, 2) << QList<Step>{{0, "19"}, {1, "21.9"}, {2, "22"}}
        << QStringList{"+T1 low 20C @0 since 0 =19", "-T1 low 20C @2 since 0 =22"};
    // Low 20 falls at 21 (20 + 1), not at 20.5; high 30 rises at 30.5 and falls at 29 (30 - 1),
    // not at 29.5.
    QTest::newRow("a ramp through both limits")
        << With(Limits(30, 20), 0, 1)
        << QList<Step>{{0, "19"}, {1, "20.5"}, {2, "21"}, {3, "30.5"}, {4, "29.5"}, {5, "29"}}
        << QStringList{"+T1 low 20C @0 since 0 =19", "-T1 low 20C @2 since 0 =21",
                       "+T1 high 30C @3 since 3 =30.5", "-T1 high 30C @5 since 3 =29"};
    // An OL rises as open, and it falls at the next number even though 700 is nowhere near a
    // limit.
    QTest::newRow("OL: an open thermocouple, which falls at the next value")
        << With(high850, 0, 5) << QList<Step>{{0, "OL"}, {1, "OL"}, {2, "700"}}
        << QStringList{"+T1 open @0 since 0 =OL", "-T1 open @2 since 0 =700"};
    // The value 20 at 1 s starts the delay again, so OL from 2 s rises only at 4 s.
    QTest::newRow("OL: the delay holds for it too")
        << With(high850, 2) << QList<Step>{{0, "OL"}, {1, "20"}, {2, "OL"}, {4, "OL"}}
        << QStringList{"+T1 open @4 since 2 =OL"};
    // The open alarm stands beside the high one: it falls at 851 while the high stands on until
    // 800.
    QTest::newRow("OL: a standing high alarm stands on through it")
        << high850 << QList<Step>{{0, "900"}, {1, "OL"}, {2, "851"}, {3, "800"}}
        << QStringList{"+T1 high 850C @0 since 0 =900", "+T1 open @1 since 1 =OL",
                       "-T1 open @2 since 1 =851", "-T1 high 850C @3 since 0 =800"};
    // Only the main reading has a limit, so an OL on the second raises nothing.
    QTest::newRow("OL: nothing on a reading without limits")
        << Limits(850) << QList<Step>{{0, "20", "OL"}, {1, "20", "30"}} << QStringList{};
    // One reading of 9 ends T2's high and starts its low; the fall is told before the rise.
    QTest::newRow("second reading: its own limits and input")
        << Limits({}, {}, 50, 10) << QList<Step>{{0, "900", "51"}, {1, "900", "9"}}
        << QStringList{"+T2 high 50C @0 since 0 =51", "-T2 high 50C @1 since 0 =9",
                       "+T2 low 10C @1 since 1 =9"};
    // A hidden second reading keeps a standing alarm but makes the 2 s delay count again: from 2 s
    // the rise comes at 4, and the hidden readings at 5 and 6 leave it standing until 40 at 7.
    QTest::newRow("second reading hidden: its alarm stands, its delay starts again")
        << With(Limits({}, {}, 50), 2)
        << QList<Step>{{0, "1", "51"}, {1, "1", "-"}, {2, "1", "52"}, {3, "1", "52"},
                       {4, "1", "52"}, {5, "1", "-"}, {6, "1", "-"},  {7, "1", "40"}}
        << QStringList{"+T2 high 50C @4 since 2 =52", "-T2 high 50C @7 since 2 =40"};
    // 100 °C is 212 °F and 373.15 K: 210.2 and 212 °F stay inside, 212.5 rises, 100.5 °C keeps it
    // standing, and 373 K makes it fall. Events give the limit in the unit of their reading.
    QTest::newRow("unit change: limits converted, nothing rises or falls by it")
        << Limits(100) << QList<Step>{{0, "99"},
                                      {1, "210.2", "-", "F"},
                                      {2, "212", "-", "F"},
                                      {3, "212.5", "-", "F"},
                                      {4, "100.5"},
                                      {5, "373.5", "-", "K"},
                                      {6, "373", "-", "K"}}
        << QStringList{"+T1 high 212F @3 since 3 =212.5", "-T1 high 373.15K @6 since 3 =373"};
    // A difference of 10 °C is 18 °F by the factor 1.8 alone, without the 32 offset, so 18.1 rises
    // and 17.9 does not.
    QTest::newRow("unit change: a T1-T2 difference converts without the offset")
        << Limits(10)
        << QList<Step>{{0, "17.9", "-", "F", InputFunction::T1minusT2_T1},
                       {1, "18.1", "-", "F", InputFunction::T1minusT2_T1}}
        << QStringList{"+T1-T2 high 18F @1 since 1 =18.1"};
    // With no unit set, the limit is taken in the first unit shown, Fahrenheit here; the reading
    // without a unit judges nothing, and 37 °C is below 100 °F = 37.78 °C, so the alarm falls.
    QTest::newRow("limits without a unit are in the first unit shown")
        <<
        [] {
            AlarmSettings s = Limits(100);
            s.unit.reset();
            return s;
        }()
        << QList<Step>{{0, "101", "-", "F"}, {1, "30", "-", ""}, {2, "37"}}
        << QStringList{"+T1 high 100F @0 since 0 =101", "-T1 high 37.78C @2 since 0 =37"};
    // The unitless 150 raises no high, but the OL does raise an alarm; the 150 in Celsius ends the
    // open alarm and raises the high in the same reading, fall first.
    QTest::newRow("no unit known: values tell nothing, OL still does")
        << Limits(100) << QList<Step>{{0, "150", "-", ""}, {1, "OL", "-", ""}, {2, "150"}}
        << QStringList{"+T1 open @1 since 1 =OL", "-T1 open @2 since 1 =150",
                       "+T1 high 100C @2 since 2 =150"};
    // After the gap from 2 s to 10 s the delay counts from 10, so the rise comes at 13; the gap
    // from 13 to 100 leaves the standing alarm, which falls at 849.
    QTest::newRow("gap: a delay starts again, a standing alarm stands")
        << With(Limits(850, 100), 3)
        << QList<Step>{{0, "851"},  {2, "851"},   {10, "851"}, {12, "851"},
                       {13, "851"}, {100, "851"}, {101, "849"}}
        << QStringList{"+T1 high 850C @13 since 10 =851", "-T1 high 850C @101 since 10 =849"};
    // Five seconds between readings is no gap, so the delay counted from 0 is met at 5.
    QTest::newRow("gap: no longer than five seconds is none")
        << With(high850, 3) << QList<Step>{{0, "851"}, {5, "851"}}
        << QStringList{"+T1 high 850C @5 since 0 =851"};
    // A reading earlier than the last starts the delay again from 5, so 8 is the first reading 3 s
    // later.
    QTest::newRow("clock set back: a delay starts again")
        << With(high850, 3) << QList<Step>{{10, "851"}, {12, "851"}, {5, "851"}, {8, "851"}}
        << QStringList{"+T1 high 850C @8 since 5 =851"};
    // T2_T1 puts T2 on the main display: the T1 alarm falls marked as an input change, and 860 is
    // judged afresh as T2's.
    QTest::newRow("input change: the old input's alarm falls, the new one is judged")
        << high850
        << QList<Step>{{0, "900", "20"},
                       {1, "860", "900", "C", InputFunction::T2_T1},
                       {2, "20", "900", "C", InputFunction::T2_T1}}
        << QStringList{"+T1 high 850C @0 since 0 =900", "-T1 high 850C @1 since 0 (input)",
                       "+T2 high 850C @1 since 1 =860", "-T2 high 850C @2 since 1 =20"};
    // At 1 s both readings are beyond, and the 1 s delay runs out at 2 s, so both rise there, main
    // first; the falls come at once at 3 s, since the delay holds back rises only.
    QTest::newRow("all four limits at once")
        << With(Limits(30, 20, 31, 19), 1)
        << QList<Step>{{0, "25", "25"}, {1, "31", "18"}, {2, "32", "17"}, {3, "25", "25"}}
        << QStringList{"+T1 high 30C @2 since 1 =32", "+T2 low 19C @2 since 1 =17",
                       "-T1 high 30C @3 since 1 =25", "-T2 low 19C @3 since 1 =25"};
}

// Feeds the row's steps into fresh rules and compares the told events, then checks the count left
// standing.
void AlarmsTest::risesAndFalls()
{
    QFETCH(AlarmSettings, settings);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, events);

    AlarmRules rules;
    QList<AlarmEvent> told;
    // Setting limits when nothing stands tells nothing.
    rules.setSettings(settings, kStart, told);
    QVERIFY(told.isEmpty());
    for (const Step &step : steps)
        rules.take(InputOf(step), told);
    QStringList got;
    for (const AlarmEvent &e : told)
        got.append(Brief(e));
    QCOMPARE(got, events);

    // What stands is what rose and did not fall.
    QStringList standing;
    // The input and the kind identify an alarm; a fall removes the rise it ends.
    for (const AlarmEvent &e : told)
        if (e.rises)
            standing.append(e.input + QString::number(int(e.kind)));
        else
            standing.removeOne(e.input + QString::number(int(e.kind)));
    QCOMPARE(rules.standing().size(), standing.size());
}

// Changes the settings while alarms stand, checking which alarms fall and with what cause.
void AlarmsTest::limitsChangedWhileStanding()
{
    AlarmRules rules;
    QList<AlarmEvent> told;
    // Main high 850 and low 100, second high 50.
    rules.setSettings(Limits(850, 100, 50), kStart, told);
    // 900 and 60 raise the main high and the second high.
    rules.take(InputOf({0, "900", "60"}), told);
    QCOMPARE(told.size(), 2);
    told.clear();

    // Another limit changed: the standing ones stay.
    rules.setSettings(Limits(850, 90, 50), kStart.addSecs(1), told);
    QVERIFY(told.isEmpty());
    QCOMPARE(rules.standing().size(), 2);

    // Its own limit changed: it falls, and the next reading judges the new one.
    rules.setSettings(Limits(880, 90, 50), kStart.addSecs(2), told);
    QCOMPARE(told.size(), 1);
    QCOMPARE(Brief(told.at(0)), QStringLiteral("-T1 high 850C @2 since 0 (limit)"));
    rules.take(InputOf({3, "900", "60"}), told);
    QCOMPARE(Brief(told.at(1)), QStringLiteral("+T1 high 880C @3 since 3 =900"));
    told.clear();

    // Switched off: the second's high falls; all off, nothing more is judged.
    rules.setSettings(Limits(880, 90), kStart.addSecs(4), told);
    QCOMPARE(told.size(), 1);
    QCOMPARE(Brief(told.at(0)), QStringLiteral("-T2 high 50C @4 since 0 (limit)"));
    told.clear();
    // All off: the T1 high still standing falls, the one event here.
    rules.setSettings(Limits({}), kStart.addSecs(5), told);
    QCOMPARE(told.size(), 1);
    // With every limit off, even OL on both displays raises nothing.
    rules.take(InputOf({6, "OL", "OL"}), told);
    QCOMPARE(told.size(), 1);
    QVERIFY(rules.standing().isEmpty());

    // The limits' unit changed: every limit means another temperature now.
    rules.setSettings(Limits(100), kStart.addSecs(7), told);
    rules.take(InputOf({8, "101"}), told);
    QCOMPARE(rules.standing().size(), 1);
    told.clear();
    // The same number 100 now means 100 °F, that is 37.78 °C: the standing high falls, and 101 °C
    // rises against the converted limit.
    AlarmSettings inFahrenheit = Limits(100);
    inFahrenheit.unit = TemperatureUnit::Fahrenheit;
    rules.setSettings(inFahrenheit, kStart.addSecs(9), told);
    QCOMPARE(told.size(), 1);
    rules.take(InputOf({10, "101"}), told);
    QCOMPARE(Brief(told.at(1)), QStringLiteral("+T1 high 37.78C @10 since 10 =101"));
}

// Runs the monitor on records decoded from frames and checks the events its signal carries.
void AlarmsTest::fromLoggedFrames()
{
    // The monitor takes what the log keeps: OL and the second display's visibility come from
    // the frame as decoded.
    SharedState state;
    AlarmMonitor monitor;
    QSignalSpy spy(&monitor, &AlarmMonitor::alarmChanged);
    QVERIFY(spy.isValid());
    // Main high 850 and second high 50; the main value 20 never passes its limit.
    monitor.setSettings(Limits(850, {}, 50), kStart);
    // Each frame is received into the state with a time in whole seconds, and the monitor takes
    // the newest record.
    const auto log = [&](FrameFields fields, int second) {
        fields.functionCode = 0; // T1/T2
        QVERIFY(ReceiveFrame(state, Frame(fields), kStart.addSecs(second)));
        monitor.take(state.record(state.DataCount));
    };
    // Both readings are 20, inside both limits.
    log(Reading(20, 20), 0);
    QCOMPARE(spy.count(), 0);
    // 60 would pass the second's limit, but the display is hidden, so nothing rises.
    FrameFields hiddenSecond = Reading(20, 60);
    hiddenSecond.singleInput = true; // the second display is hidden
    log(hiddenSecond, 1);
    QCOMPARE(spy.count(), 0);
    // OL on the main and a shown 60 on the second give two rises, the open one first.
    FrameFields open = Reading(20, 60);
    open.main.overload = true;
    log(open, 2);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(Brief(spy.at(0).at(0).value<AlarmEvent>()), QStringLiteral("+T1 open @2 since 2 =OL"));
    QCOMPARE(Brief(spy.at(1).at(0).value<AlarmEvent>()),
             QStringLiteral("+T2 high 50C @2 since 2 =60"));
    QCOMPARE(monitor.standing().size(), 2);
    // The meter's stored readings (MEM) are no temperatures of now: nothing falls by them.
    FrameFields recalled = Reading(20, 20);
    recalled.mem = true;
    log(recalled, 3);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(monitor.standing().size(), 2);
    // Switched off while standing: told as a fall at once.
    monitor.setSettings(Limits(850), kStart.addSecs(3));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(Brief(spy.at(2).at(0).value<AlarmEvent>()),
             QStringLiteral("-T2 high 50C @3 since 2 (limit)"));
}

// Checks the events the run keeps with its readings: which reading each follows, their time and
// text, and how many are kept or dropped.
void AlarmsTest::theLogKeepsItsEvents()
{
    RunLog run({});
    quint64 seq = 0;
    // Each reading gets the next sequence number and a time 100 ms further on, so reading 2 is at
    // 200 ms.
    const auto receive = [&](double main) {
        ++seq;
        run.accept({Frame(Reading(main)), seq, 0, kStart.addMSecs(qint64(seq) * 100)});
    };
    run.alarms().setSettings(Limits(850), kStart);
    // The rise follows reading 2, the fall reading 3, the next rise reading 4, and switching off
    // after reading 4 gives the fourth event.
    receive(20);
    receive(900);
    receive(20);
    receive(900);
    // Each after the reading that decided it, in the words a recording holds.
    run.alarms().setSettings(Limits({}), kStart.addSecs(1));
    const QList<RunEvent> &events = run.events();
    QCOMPARE(events.size(), 4);
    QCOMPARE((QList<qint64>{events[0].after, events[1].after, events[2].after, events[3].after}),
             (QList<qint64>{2, 3, 4, 4}));
    QCOMPARE(events[0].time, kStart.addMSecs(200));
    QVERIFY2(events[0].text.startsWith(QLatin1String("alarm rises: T1 high limit 850 ")),
             qPrintable(events[0].text));
    QVERIFY2(events[3].text.contains(QLatin1String("the limit was changed or switched off")),
             qPrintable(events[3].text));
    QCOMPARE(events[3].time, kStart.addSecs(1));
    // They go with the readings.
    run.clear();
    QVERIFY(run.events().isEmpty());
    // Three records take the events after reading 0 and after reading 3; the one after reading 4
    // has no reading, so it is dropped and counted.
    QList<DataRecord> three(3);
    run.replace(three, {{0, kStart, QStringLiteral("a")},
                        {3, kStart, QStringLiteral("b")},
                        {4, kStart, QStringLiteral("c")}});
    QCOMPARE(run.events().size(), 2);
    QCOMPARE(run.eventsDropped(), 1);

    // An alarm that rises and falls with every reading: a log's worth of events are kept, and
    // those of readings judged while the log is full are not.
    run.clear();
    run.alarms().setSettings(Limits(850), kStart.addSecs(2));
    // Even indices give 20 and odd ones 900, so each reading from the second on makes the alarm
    // rise or fall.
    for (int i = 0; i < MaxLogSize + 2; ++i)
        receive(i % 2 ? 900 : 20);
    QVERIFY(run.state().isFull());
    QCOMPARE(run.events().size(), kMaxRunEvents);
    // The last kept event follows reading MaxLogSize, the last that fits the log.
    QCOMPARE(run.events().last().after, qint64(MaxLogSize));
    QCOMPARE(run.eventsDropped(), 1);
}

// Each row gives an event, its log line with ISO times in the start's offset, and its short form
// for the user.
void AlarmsTest::told_data()
{
    QTest::addColumn<AlarmEvent>("event");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("what");

    AlarmEvent rise;
    rise.input = QStringLiteral("T1");
    rise.limit = 850;
    rise.value = 851.2;
    rise.unit = TemperatureUnit::Celsius;
    // Beyond the limit since 10.12 s, told at 12.345 s.
    rise.since = kStart.addMSecs(10'120);
    rise.time = kStart.addMSecs(12'345);
    QTest::newRow("rise") << rise
                          << QStringLiteral("alarm rises at 2026-12-13T14:00:12.345+01:00: T1 high "
                                            "limit 850 \u2103; main reading 851.2 \u2103; beyond "
                                            "it since 2026-12-13T14:00:10.120+01:00")
                          << QStringLiteral("T1 above 850 \u2103");
    AlarmEvent fall = rise;
    fall.rises = false;
    fall.reading = AlarmReading::Second;
    fall.input = QStringLiteral("T2");
    fall.kind = AlarmKind::Low;
    // -10 °C is 14 °F, so the fall's limit is printed as 14.
    fall.limit = ConvertTemperature(-10, TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit);
    fall.unit = TemperatureUnit::Fahrenheit;
    fall.value = 14.5;
    QTest::newRow("fall") << fall
                          << QStringLiteral("alarm falls at 2026-12-13T14:00:12.345+01:00: T2 low "
                                            "limit 14 \u2109; second reading 14.5 \u2109; beyond "
                                            "it since 2026-12-13T14:00:10.120+01:00")
                          << QStringLiteral("T2 below 14 \u2109");
    // Without a value, the open event's reading is written as OL.
    AlarmEvent open = rise;
    open.kind = AlarmKind::Open;
    open.value.reset();
    QTest::newRow("open") << open
                          << QStringLiteral("alarm rises at 2026-12-13T14:00:12.345+01:00: T1 open "
                                            "thermocouple; main reading OL; beyond it since "
                                            "2026-12-13T14:00:10.120+01:00")
                          << QStringLiteral("T1 open thermocouple");
    AlarmEvent switched = rise;
    switched.rises = false;
    switched.value.reset();
    // A fall by a limit change carries no reading and says so in place of one.
    switched.cause = AlarmEvent::Cause::LimitChanged;
    QTest::newRow("limit switched off")
        << switched
        << QStringLiteral("alarm falls at 2026-12-13T14:00:12.345+01:00: T1 high limit 850 \u2103; "
                          "the limit was changed or switched off; beyond it since "
                          "2026-12-13T14:00:10.120+01:00")
        << QStringLiteral("T1 above 850 \u2103");
}

// Checks the log line, the short form and the environment a command is run with, for each event.
void AlarmsTest::told()
{
    QFETCH(AlarmEvent, event);
    QFETCH(QString, line);
    QFETCH(QString, what);
    // A comma-decimal locale changes the user's words, never the line scripts read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(AlarmLogLine(event), line);
    // The short form is checked in the C locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(AlarmWhat(event), what);

    // The pairs go into a hash so each variable can be looked up by name.
    QHash<QString, QString> env;
    for (const auto &[name, value] : AlarmEnvironment(event))
        env.insert(name, value);
    QCOMPARE(env.value(QStringLiteral("VANTREL_ALARM")),
             event.rises ? QStringLiteral("rise") : QStringLiteral("fall"));
    QCOMPARE(env.value(QStringLiteral("VANTREL_ALARM_INPUT")), event.input);
    QCOMPARE(env.value(QStringLiteral("VANTREL_ALARM_TIME")),
             QStringLiteral("2026-12-13T14:00:12.345+01:00"));
    QCOMPARE(env.value(QStringLiteral("VANTREL_ALARM_TEXT")), line);
    // The value is the number, OL for a reading without one, and empty for a fall by a limit
    // change.
    QCOMPARE(env.value(QStringLiteral("VANTREL_ALARM_VALUE")),
             event.value
                 ? QString::number(*event.value)
                 : (event.cause == AlarmEvent::Cause::Reading ? QStringLiteral("OL") : QString()));
}

// Each row gives the alarm options, the settings and command they must parse to, or the error
// expected instead.
void AlarmsTest::headlessOptions_data()
{
    QTest::addColumn<QStringList>("alarmArgs");
    QTest::addColumn<AlarmSettings>("settings");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("error");

    // Limits from the command line carry no unit until --alarm-unit gives one.
    AlarmSettings s = Limits(850.5);
    s.unit.reset();
    QTest::newRow("a high limit on the main reading")
        << QStringList{"--alarm-high", "850.5"} << s << QStringList{} << QString();
    s = Limits(850, 20, 840, -5.5);
    s.unit = TemperatureUnit::Fahrenheit;
    s.delaySeconds = 2.5;
    s.hysteresis = 1;
    // A bare number and main= both set the main reading, the unit letter is accepted in lower
    // case, and the --on-alarm line is split into words with the quotes removed and $X left as
    // text.
    QTest::newRow("all four, with unit, delay, hysteresis and a command")
        << QStringList{"--alarm-high",       "main=850",
                       "--alarm-low",        "20",
                       "--alarm-high",       "second=840",
                       "--alarm-low",        "second=-5.5",
                       "--alarm-unit",       "f",
                       "--alarm-delay",      "2.5",
                       "--alarm-hysteresis", "1",
                       "--on-alarm",         "notify 'oven one' \"$X\""}
        << s << QStringList{"notify", "oven one", "$X"} << QString();
    // A comma is no decimal point here, in any locale.
    QTest::newRow("a limit that is no number")
        << QStringList{"--alarm-high", "850,5"} << AlarmSettings() << QStringList{}
        << QStringLiteral("--alarm-high takes a number, or main=NUMBER or second=NUMBER: not "
                          "\"850,5\".");
    QTest::newRow("a reading that is none")
        << QStringList{"--alarm-low", "third=5"} << AlarmSettings() << QStringList{}
        << QStringLiteral("--alarm-low takes a number, or main=NUMBER or second=NUMBER: not "
                          "\"third=5\".");
    // A bare number and main= set the same limit, so the second counts as a repeat.
    QTest::newRow("a limit given twice")
        << QStringList{"--alarm-high", "850", "--alarm-high", "main=900"} << AlarmSettings()
        << QStringList{} << QStringLiteral("--alarm-high is given twice for the main reading.");
    QTest::newRow("a delay without a limit")
        << QStringList{"--alarm-delay", "3"} << AlarmSettings() << QStringList{}
        << QStringLiteral("--alarm-unit, --alarm-delay, --alarm-hysteresis and --on-alarm need "
                          "--alarm-high or --alarm-low.");
    QTest::newRow("a unit that is none")
        << QStringList{"--alarm-high", "1", "--alarm-unit", "R"} << AlarmSettings() << QStringList{}
        << QStringLiteral("--alarm-unit takes C, F or K.");
    QTest::newRow("a negative hysteresis")
        << QStringList{"--alarm-high", "1", "--alarm-hysteresis", "-1"} << AlarmSettings()
        << QStringList{} << QStringLiteral("--alarm-hysteresis takes a number from 0 to 86400.");
    QTest::newRow("a command with a quote left open")
        << QStringList{"--alarm-high", "1", "--on-alarm", "notify 'oven"} << AlarmSettings()
        << QStringList{} << QStringLiteral("--on-alarm needs a command (with every quote closed).");
}

// Parses the alarm options after fixed headless arguments; rows with an error stop once the error
// matches.
void AlarmsTest::headlessOptions()
{
    QFETCH(QStringList, alarmArgs);
    QFETCH(AlarmSettings, settings);
    QFETCH(QStringList, command);
    QFETCH(QString, error);
    const HeadlessOptions parsed = ParseHeadlessOptions(
        QStringList{"vantrel-headless", "--headless", "--port", "p", "--record", "r.csv"} +
        alarmArgs);
    QCOMPARE(parsed.error, error);
    if (!error.isEmpty()) return;
    QCOMPARE(parsed.alarms, settings);
    QCOMPARE(parsed.onAlarm, command);
    // Without --headless the limits are the window's.
    QVERIFY(ParseHeadlessOptions(QStringList{"vantrel"} + alarmArgs)
                .error.endsWith(QStringLiteral("is for --headless; with a window the limits are "
                                               "set in Alarm limits\u2026 (Ctrl+Shift+L).")));
}

// Each row gives a command line and its words, or no words when it cannot be split.
void AlarmsTest::commandWords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QStringList>>("words");
    using Words = std::optional<QStringList>;
    QTest::newRow("plain words") << "  notify-send   Alarm " << Words({"notify-send", "Alarm"});
    QTest::newRow("single quotes keep everything")
        << R"('/opt/my tools/ring' 'a "b" \n $HOME')"
        << Words({"/opt/my tools/ring", R"(a "b" \n $HOME)"});
    // Inside double quotes the backslash escapes the quote, the dollar and itself, while \n stays
    // as written.
    QTest::newRow("double quotes escape four")
        << R"(x "a \"b\" \$c \\ \n")" << Words({"x", R"(a "b" $c \ \n)"});
    QTest::newRow("a backslash outside quotes") << R"(a\ b c\'d)" << Words({"a b", "c'd"});
    // Semicolons, $(), backquotes and pipes stay plain characters inside words.
    QTest::newRow("nothing is a shell's")
        << "rm -f x;reboot $(id) `id` | sh"
        << Words({"rm", "-f", "x;reboot", "$(id)", "`id`", "|", "sh"});
    // An empty quoted pair is a word of its own.
    QTest::newRow("an empty word") << "x '' y" << Words({"x", "", "y"});
    // Quoted parts joined to a word without space form one word.
    QTest::newRow("quotes joined to a word")
        << R"(--to='a b'"c")" << Words(QStringList{"--to=a bc"});
    // An open quote, a trailing backslash and a blank line give no words at all.
    QTest::newRow("a quote left open") << "x \"y" << Words();
    QTest::newRow("a backslash at the end") << "x \\" << Words();
    QTest::newRow("blank") << "   " << Words();
}

void AlarmsTest::commandWords()
{
    QFETCH(QString, line);
    QFETCH(std::optional<QStringList>, words);
    QCOMPARE(SplitCommandWords(line), words);
}

QTEST_GUILESS_MAIN(AlarmsTest)
#include "tst_alarms.moc"
