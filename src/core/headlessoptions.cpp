/*
 * Declares the options for running without a window and reads them into HeadlessOptions.
 * HeadlessOptionsFrom checks them in a fixed order and keeps only the first error in `error`:
 * recording or alarm options without --headless, then a missing port or file, the interval, the
 * CSV style, and last the alarm options through TakeAlarmOptions and TakeLimits.
 * ParseHeadlessOptions parses a list of arguments alone, adding the --port option itself.
 */
#include "headlessoptions.h"

#include "alarmcommand.h"
#include "recordinginterval.h"
#include "texts.h"
#include "usertexts.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// Shared by the option declarations and the lookups, so the two cannot differ.
const QString kAlarmHigh = QStringLiteral("alarm-high");
const QString kAlarmLow = QStringLiteral("alarm-low");
const QString kAlarmUnit = QStringLiteral("alarm-unit");
const QString kAlarmDelay = QStringLiteral("alarm-delay");
const QString kAlarmHysteresis = QStringLiteral("alarm-hysteresis");
const QString kOnAlarm = QStringLiteral("on-alarm");

// Each value of --alarm-high or --alarm-low: VALUE (the main reading) or main=VALUE or
// second=VALUE. An error, or empty.
QString TakeLimits(const QStringList &values, const QString &option,
                   AlarmLimit ReadingLimits::*which, AlarmSettings &alarms)
{
    // "25" sets the main reading's limit to 25, "second=30" the second reading's to 30; "x=3" is
    // refused, and a second value for the same reading is refused too.
    for (const QString &given : values) {
        const qsizetype equals = given.indexOf(QLatin1Char('='));
        // The reading's name is trimmed around the '='.
        const QString reading = equals < 0 ? QStringLiteral("main") : given.left(equals).trimmed();
        ReadingLimits *limits = nullptr;
        if (reading == QLatin1String("main")) limits = &alarms.main;
        if (reading == QLatin1String("second")) limits = &alarms.second;
        // With no '=', equals is -1 and mid(0) reads the whole text as the number.
        const std::optional<double> value = FiniteNumber(given.mid(equals + 1));
        if (!limits || !value) return UserText::LimitRefused(option, given);
        if ((limits->*which).on) return UserText::LimitTwice(option, reading);
        // `which` picks the high or the low limit of the chosen reading.
        limits->*which = {true, *value};
    }
    return {};
}

// The alarms' options into `out`; an error, or empty.
QString TakeAlarmOptions(const QCommandLineParser &parser, HeadlessOptions &out)
{
    AlarmSettings &alarms = out.alarms;
    QString error = TakeLimits(parser.values(kAlarmHigh), kAlarmHigh, &ReadingLimits::high, alarms);
    if (error.isEmpty())
        error = TakeLimits(parser.values(kAlarmLow), kAlarmLow, &ReadingLimits::low, alarms);
    if (!error.isEmpty()) return error;
    // Unit, delay, hysteresis and command are refused unless at least one limit is on.
    const bool anyAlarmOption = parser.isSet(kAlarmUnit) || parser.isSet(kAlarmDelay) ||
                                parser.isSet(kAlarmHysteresis) || parser.isSet(kOnAlarm);
    if (anyAlarmOption && !alarms.anyOn()) return UserText::kAlarmOptionsNeedLimit;
    if (parser.isSet(kAlarmUnit)) {
        // An unknown letter gives no unit and so an error.
        alarms.unit = TemperatureUnitOfLetter(parser.value(kAlarmUnit).trimmed());
        if (!alarms.unit) return UserText::OptionTakes(kAlarmUnit, UserText::kUnitLetters);
    }
    // A set option must read as a number from 0 to 86400 inclusive: "90" is taken, "-1" or
    // "100000" refused; an unset one keeps its default.
    const auto seconds = [&parser](const QString &option, double &into) -> QString {
        if (!parser.isSet(option)) return {};
        const std::optional<double> value = FiniteNumber(parser.value(option));
        if (!value || *value < 0 || *value > 86400)
            return UserText::OptionTakes(option, UserText::kSecondsUpToADay);
        into = *value;
        return {};
    };
    error = seconds(kAlarmDelay, alarms.delaySeconds);
    // Hysteresis is checked only if the delay passed, so at most one of the two errors is
    // reported.
    if (error.isEmpty()) error = seconds(kAlarmHysteresis, alarms.hysteresis);
    if (!error.isEmpty()) return error;
    if (parser.isSet(kOnAlarm)) {
        // Split as a shell would split words, but never run through one.
        const std::optional<QStringList> words = SplitCommandWords(parser.value(kOnAlarm));
        // A text that gives no words is refused.
        if (!words) return UserText::kOnAlarmNeedsCommand;
        out.onAlarm = *words;
    }
    return {};
}

} // namespace

// --port is not among these; the caller or ParseHeadlessOptions declares it.
QList<QCommandLineOption> HeadlessCommandLineOptions()
{
    return {
        QCommandLineOption(QStringLiteral("headless"),
                           QStringLiteral("Run without a window (no display needed): record "
                                          "the meter on --port to the --record file until "
                                          "SIGINT or SIGTERM, with a status line on stderr.")),
        QCommandLineOption(QStringLiteral("record"),
                           QStringLiteral("With --headless: append every reading to this "
                                          "spreadsheet-ready CSV file (a recording already in "
                                          "it is continued)."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("interval"),
                           QStringLiteral("With --headless: keep only the first reading of "
                                          "every S seconds (default 0: every reading)."),
                           QStringLiteral("S")),
        QCommandLineOption(QStringLiteral("csv-style"),
                           QStringLiteral("With --headless: comma (commas and decimal points), "
                                          "semicolon (semicolons and decimal commas, as the "
                                          "spreadsheets of a decimal-comma locale read) or auto "
                                          "(the locale's; the default)."),
                           QStringLiteral("STYLE")),
        QCommandLineOption(kAlarmHigh,
                           QStringLiteral("With --headless: an alarm rises when the main reading "
                                          "goes above this (main=V or second=V for either "
                                          "reading; give it once for each). OL on a reading "
                                          "with a limit is an alarm of its own."),
                           QStringLiteral("[READING=]V")),
        QCommandLineOption(kAlarmLow, QStringLiteral("With --headless: the same for going below."),
                           QStringLiteral("[READING=]V")),
        QCommandLineOption(kAlarmUnit,
                           QStringLiteral("The unit of the limits: C, F or K (default: the first "
                                          "unit the meter shows). Readings in another unit are "
                                          "compared in theirs."),
                           QStringLiteral("U")),
        QCommandLineOption(kAlarmDelay,
                           QStringLiteral("An alarm rises only once the reading has been beyond "
                                          "its limit S seconds (default 0)."),
                           QStringLiteral("S")),
        QCommandLineOption(kAlarmHysteresis,
                           QStringLiteral("An alarm falls only when the reading is back inside "
                                          "its limit by D (default 0)."),
                           QStringLiteral("D")),
        QCommandLineOption(kOnAlarm,
                           QStringLiteral("Run CMD (split into words, no shell) each time an "
                                          "alarm rises or falls, one at a time, with the facts "
                                          "in VANTREL_ALARM, VANTREL_ALARM_READING, _INPUT, "
                                          "_LIMIT, _LIMIT_VALUE, _VALUE, _UNIT, _TIME, _SINCE, "
                                          "_CAUSE and _TEXT."),
                           QStringLiteral("CMD")),
    };
}

HeadlessOptions HeadlessOptionsFrom(const QCommandLineParser &parser)
{
    HeadlessOptions out;
    // Port and file are read even without --headless; the error alone says they are out of place.
    out.headless = parser.isSet(QStringLiteral("headless"));
    out.port = parser.value(QStringLiteral("port"));
    out.recordPath = parser.value(QStringLiteral("record"));
    const bool hasRecord = parser.isSet(QStringLiteral("record"));
    const bool hasInterval = parser.isSet(QStringLiteral("interval"));
    const bool hasStyle = parser.isSet(QStringLiteral("csv-style"));
    if (!out.headless) {
        // Without --headless, recording options are named first, then the first alarm option found
        // set.
        if (hasRecord || hasInterval || hasStyle) out.error = UserText::kRecordOptionsNeedHeadless;
        for (const QString &option :
             {kAlarmHigh, kAlarmLow, kAlarmUnit, kAlarmDelay, kAlarmHysteresis, kOnAlarm})
            if (out.error.isEmpty() && parser.isSet(option))
                out.error = UserText::AlarmOptionNeedsHeadless(option);
        return out;
    }
    // Both are needed; an empty value counts as missing.
    if (out.port.isEmpty() || out.recordPath.isEmpty()) {
        out.error = UserText::kHeadlessNeedsPortAndFile;
        return out;
    }
    if (hasInterval) {
        // A dot, whatever the locale: the same command works everywhere.
        const std::optional<double> seconds =
            ParseRecordingInterval(parser.value(QStringLiteral("interval")), QLocale::c());
        if (seconds)
            out.intervalSeconds = *seconds;
        else
            out.error = UserText::OptionTakes(QStringLiteral("interval"), RecordingIntervalRange());
    }
    // Checked only when nothing before failed, so just the first error is reported.
    if (hasStyle && out.error.isEmpty()) {
        if (const std::optional<CsvStyle> style =
                CsvStyle::fromWord(parser.value(QStringLiteral("csv-style"))))
            out.csvStyle = *style;
        else
            out.error = UserText::OptionTakes(QStringLiteral("csv-style"),
                                              CsvStyle::words().join(QStringLiteral(", ")));
    }
    // Alarm options are read last, only when all else passed.
    if (out.error.isEmpty()) out.error = TakeAlarmOptions(parser, out);
    return out;
}

HeadlessOptions ParseHeadlessOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Declared here because HeadlessCommandLineOptions leaves it out.
    parser.addOption(QCommandLineOption(QStringLiteral("port"), QString(), QStringLiteral("NAME")));
    parser.addOptions(HeadlessCommandLineOptions());
    // parse() only reports trouble, such as an unknown option, as text; that text becomes the
    // error.
    if (!parser.parse(arguments)) {
        HeadlessOptions out;
        out.error = parser.errorText();
        return out;
    }
    return HeadlessOptionsFrom(parser);
}
