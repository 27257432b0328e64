#include "headlessoptions.h"

#include "recordinginterval.h"

#include <QCommandLineParser>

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
    };
}

HeadlessOptions HeadlessOptionsFrom(const QCommandLineParser &parser)
{
    HeadlessOptions out;
    out.headless = parser.isSet(QStringLiteral("headless"));
    out.port = parser.value(QStringLiteral("port"));
    out.recordPath = parser.value(QStringLiteral("record"));
    const bool hasRecord = parser.isSet(QStringLiteral("record"));
    const bool hasInterval = parser.isSet(QStringLiteral("interval"));
    if (!out.headless) {
        if (hasRecord || hasInterval)
            out.error = QStringLiteral("--record and --interval are for --headless.");
        return out;
    }
    if (out.port.isEmpty() || out.recordPath.isEmpty()) {
        out.error = QStringLiteral("--headless needs --port PORT and --record FILE.");
        return out;
    }
    if (hasInterval) {
        // A dot, whatever the locale: the same command works everywhere.
        const std::optional<double> seconds =
            ParseRecordingInterval(parser.value(QStringLiteral("interval")), QLocale::c());
        if (seconds)
            out.intervalSeconds = *seconds;
        else
            out.error = QStringLiteral("--interval takes %1.").arg(RecordingIntervalRange());
    }
    return out;
}

HeadlessOptions ParseHeadlessOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("port"), QString(), QStringLiteral("NAME")));
    parser.addOptions(HeadlessCommandLineOptions());
    if (!parser.parse(arguments)) {
        HeadlessOptions out;
        out.error = parser.errorText();
        return out;
    }
    return HeadlessOptionsFrom(parser);
}
