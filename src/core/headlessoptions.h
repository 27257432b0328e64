// The command line of a run without a window: --headless --port PORT --record FILE
// [--interval S] [--csv-style STYLE] [alarm limits and --on-alarm CMD], shared by `vantrel` (help,
// mistakes) and the headless program it hands over to.
#pragma once

#include "alarmrules.h"
#include "csvstyle.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

struct HeadlessOptions
{
    bool headless = false;
    QString port;
    QString recordPath;
    double intervalSeconds = 0;
    CsvStyle csvStyle = CsvStyle::forLocale(); // --csv-style; the locale's by default
    AlarmSettings alarms;
    QStringList onAlarm; // the alarm command: program, then its arguments
    QString error;       // what is wrong with the options; empty when they are fine
};

// --headless, --record, --interval and the alarms' options (the program adds --port itself).
QList<QCommandLineOption> HeadlessCommandLineOptions();

// What a parser that knows the options above and --port found. With --headless, --port and
// --record are needed; --record and --interval mean nothing without it.
HeadlessOptions HeadlessOptionsFrom(const QCommandLineParser &parser);

// The same from the arguments themselves.
HeadlessOptions ParseHeadlessOptions(const QStringList &arguments);
