// The run view's words: what each trace is (from the input function), the type and unit of a
// stretch, its time span, the statistics' cells and the pointer's readout.
#pragma once

#include "runseries.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class RunViewModel;

// "T1", "T2", "T1-T2", or several of them ("T1, T1-T2") where the function changed; "main" or
// "second" where the readings did not keep it.
QString TraceName(RunTrace trace, const RunMarks &marks);
// "TYPE K", "℃", or several ("TYPE K, TYPE J"); empty where none is known.
QString TypeCaption(const RunMarks &marks);
QString UnitCaption(const RunMarks &marks);
// The trace's name, and the OL readings left out when there are any: "T1 (3 OL left out)".
QString LegendText(RunTrace trace, const RunMarks &marks, const RunSummary &summary,
                   const QLocale &locale = QLocale());
// The horizontal axis: "time" or "reading number (the file holds no times)".
QString AxisCaption(RunAxis axis);

// A place on the horizontal axis: a time with the date, or "reading 1234".
QString PlaceText(const RunSeries &series, double x, const QLocale &locale = QLocale());
// From the first to the last place and how long: "13.12.26 17:04:15.123 – 17:20:15.456
// (16 min 00 s)", or "readings 1 – 500 (500)".
QString SpanText(const RunSeries &series, double from, double to,
                 const QLocale &locale = QLocale());

// The statistics' heading and one trace's cells in the same order: count, minimum, maximum,
// mean, standard deviation, time span. Cells without readings show a dash.
QStringList StatisticsHeadings();
QStringList StatisticsCells(const RunSeries &series, const RunSummary &summary,
                            const QLocale &locale = QLocale());

// A value as the display shows it (one decimal), and the statistics' finer one (two).
QString ValueText(double value, const QLocale &locale = QLocale());
QString FineValueText(double value, const QLocale &locale = QLocale());

// The heading of the view and its pictures: "Run view: the log" or the file's name, and the
// type, unit, time span and count of the readings shown ("TYPE K · ℃ · 13.12.26 17:04:15.123 –
// 17:20:15.456 (16 min 00 s) · 50,000 readings").
QString RunTitle(const RunViewModel &model);
QString RunSubtitle(const RunViewModel &model, const QLocale &locale = QLocale());
// Above the statistics: "Statistics of the stretch shown" or "... of the selection, <span>".
QString StatisticsCaption(const RunViewModel &model, const QLocale &locale = QLocale());
