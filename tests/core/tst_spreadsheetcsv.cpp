// The spreadsheet-ready CSV: the lines readings and alarm events make in either style and any
// locale, its reader's way back to the records and events from every style and the earlier
// layouts, what it refuses, the cell types a spreadsheet makes of it under an English and a
// comma-decimal locale, and third-party readers on its bytes (Python's csv module; LibreOffice
// Calc where scripts/check asks for it).
#include "alarmevents.h"
#include "core/csvfield.h"
#include "core/receivecycle.h"
#include "core/spreadsheetcsv.h"
#include "core/texts.h"
#include "testdata.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// Declared as metatypes so that QTest data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(CsvStyle)
Q_DECLARE_METATYPE(RunEvent)

namespace {

// In the German locale the decimal mark is a comma, and the style chosen for it is the semicolon
// one.
const QLocale kGerman(QLocale::German, QLocale::Germany);
// An hour east of UTC with 123 ms, so every written time ends in ".123" and carries "+01:00" in
// its own cell.
const QDateTime kAt(QDate(2026, 12, 13), QTime(17, 4, 15, 123), Qt::OffsetFromUTC, 3600);
// The comma style writes a point for decimals and the semicolon style a comma, as kMixedLines and
// kMixedSemicolonLines show.
const CsvStyle kComma(CsvStyle::Kind::CommaPoint);
const CsvStyle kSemicolon(CsvStyle::Kind::SemicolonComma);

// Stat and Function return a changed copy, so a frame can be built in one expression.
FrameFields Stat(FrameFields f, int mode)
{
    f.statMode = mode;
    return f;
}

FrameFields Function(FrameFields f, int code)
{
    f.functionCode = code;
    return f;
}

// A log made live from these frames, one a second from kAt.
SharedState LogOf(const QList<FrameFields> &frames, const QLocale &locale)
{
    // Starting from the startup defaults, the first frame is reading 1 and no unit has been shown
    // yet. Frame i arrives i seconds after kAt.
    SharedState s;
    ResetToStartupDefaults(s);
    for (qsizetype i = 0; i < frames.size(); ++i)
        ReceiveFrame(s, Frame(frames[i]), kAt.addSecs(i), locale);
    return s;
}

// Every input function, overloads, statistics, and a frame without unit or type.
QList<FrameFields> MixedFrames()
{
    // In order, these give readings 1 to 8. Function code 2 shows as "T1-T2/T1" with the main
    // overloaded, and code 3 as "T1-T2/T2" with the second overloaded. The single input shows as
    // "T1"; code 1 with statistics mode 1 gives "T2/T1" and MAX; modes 2 and 3 give MIN and AVG.
    FrameFields overMain = Function(Reading(25.3, 24.8), 2);
    overMain.main.overload = true;
    FrameFields overSecond = Function(Reading(25.3, 24.8), 3);
    overSecond.second.overload = true;
    FrameFields single = Reading(0.5, 0);
    single.singleInput = true;
    FrameFields held = Function(Stat(Reading(-12.3, 130, 2, 2), 1), 1);
    held.hold = true;
    held.mem = true;
    FrameFields noUnit = Reading(1, 2, 0, 0);
    return {Reading(25.3, 24.8),        overMain,        overSecond, single, held,
            Stat(Reading(-0.04, 5), 2), Stat(single, 3), noUnit};
}

// Expected export of MixedFrames in the comma style: CRLF line ends, ten cells per line and an
// empty event cell on each reading. An overloaded reading's cell is empty, and -0.04 is written as
// "0.0", in tenths.
const QByteArray kMixedLines =
    "time,utc_offset,reading,type,input_function,main,second,unit,flags,event\r\n"
    "2026-12-13T17:04:15.123,+01:00,1,TYPE K,T1/T2,25.3,24.8,\xe2\x84\x83,,\r\n"
    "2026-12-13T17:04:16.123,+01:00,2,TYPE K,T1-T2/T1,,24.8,\xe2\x84\x83,,\r\n"
    "2026-12-13T17:04:17.123,+01:00,3,TYPE K,T1-T2/T2,25.3,,\xe2\x84\x83,,\r\n"
    "2026-12-13T17:04:18.123,+01:00,4,TYPE K,T1,0.5,,\xe2\x84\x83,,\r\n"
    "2026-12-13T17:04:19.123,+01:00,5,TYPE J,T2/T1,-12.3,130.0,\xe2\x84\x89,HOLD MEM MAX,\r\n"
    "2026-12-13T17:04:20.123,+01:00,6,TYPE K,T1/T2,0.0,5.0,\xe2\x84\x83,MIN,\r\n"
    "2026-12-13T17:04:21.123,+01:00,7,TYPE K,T1,0.5,0.0,\xe2\x84\x83,AVG,\r\n"
    "2026-12-13T17:04:22.123,+01:00,8,,T1/T2,1.0,2.0,,,\r\n";

// The same lines byte for byte, except for the ';' separator and the ',' decimal mark.
const QByteArray kMixedSemicolonLines =
    "time;utc_offset;reading;type;input_function;main;second;unit;flags;event\r\n"
    "2026-12-13T17:04:15.123;+01:00;1;TYPE K;T1/T2;25,3;24,8;\xe2\x84\x83;;\r\n"
    "2026-12-13T17:04:16.123;+01:00;2;TYPE K;T1-T2/T1;;24,8;\xe2\x84\x83;;\r\n"
    "2026-12-13T17:04:17.123;+01:00;3;TYPE K;T1-T2/T2;25,3;;\xe2\x84\x83;;\r\n"
    "2026-12-13T17:04:18.123;+01:00;4;TYPE K;T1;0,5;;\xe2\x84\x83;;\r\n"
    "2026-12-13T17:04:19.123;+01:00;5;TYPE J;T2/T1;-12,3;130,0;\xe2\x84\x89;HOLD MEM MAX;\r\n"
    "2026-12-13T17:04:20.123;+01:00;6;TYPE K;T1/T2;0,0;5,0;\xe2\x84\x83;MIN;\r\n"
    "2026-12-13T17:04:21.123;+01:00;7;TYPE K;T1;0,5;0,0;\xe2\x84\x83;AVG;\r\n"
    "2026-12-13T17:04:22.123;+01:00;8;;T1/T2;1,0;2,0;;;\r\n";

// The same readings as the program wrote them before: the time with its offset, the type under
// "function", the unit carried on from earlier frames, "UNIT" before any.
const QByteArray kOlderLines =
    "time,reading,function,main,second,unit,flags\r\n"
    "2026-12-13T17:04:15.123+01:00,1,TYPE K,25.3,24.8,UNIT,\r\n"
    "2026-12-13T17:04:16.123+01:00,2,TYPE K,,24.8,\xe2\x84\x83,\r\n"
    "2026-12-13T17:04:18.123+01:00,4,TYPE K,0.5,,\xe2\x84\x83,T1\r\n"
    "2026-12-13T17:04:19.123Z,5,TYPE J,-12.3,130.0,\xe2\x84\x89,HOLD MEM MAX\r\n";

// A small reader for these tests only. It splits at '\n', drops a trailing '\r' and blank lines,
// switches a quoted state at each quote, takes a doubled quote inside quotes as one quote, and
// splits at the separator only outside quotes. For example, a,"b,""c""" gives the two cells a and
// b,"c.
QList<QList<QByteArray>> Cells(const QByteArray &bytes, char separator)
{
    // No field of the program's files holds a line break; an event's words may be quoted.
    QList<QList<QByteArray>> rows;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        // Starting with one empty cell, a line with n separators gives n + 1 cells, so a trailing
        // separator still makes the empty event cell.
        QList<QByteArray> cells{QByteArray()};
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"')
                cells.last() += line[++i];
            else if (line[i] == '"')
                quoted = !quoted;
            else if (line[i] == separator && !quoted)
                cells.append(QByteArray());
            else
                cells.last() += line[i];
        }
        rows << cells;
    }
    return rows;
}

// What a spreadsheet's CSV import makes of a cell with its defaults, as LibreOffice Calc 7.4
// did with the import language of the locale (the `libreOfficeReadsIt` round trip checks
// these rules against the real program): a number only in the locale's decimal mark, a
// date-time only in ISO 8601 without an offset, "+01:00" a time of day, anything else text.
enum class CellType
{
    Empty,
    Text,
    Number,
    DateTime,
    Time,
};

// The order of the checks matters: a date-time or time pattern is tried before a number, so
// "+01:00" becomes a time of day. A time with "+01:00" joined to it matches neither pattern and
// falls to text, as the older layout does.
CellType SpreadsheetCellType(const QByteArray &cell, char decimalMark)
{
    if (cell.isEmpty()) return CellType::Empty;
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
    static const QRegularExpression time(QStringLiteral("^[+-]?\\d\\d:\\d\\d(:\\d\\d)?$"));
    const QString text = QString::fromUtf8(cell);
    if (dateTime.match(text).hasMatch()) return CellType::DateTime;
    if (time.match(text).hasMatch()) return CellType::Time;
    // Built on each call from the decimal mark and escaped, so '.' matches only a point. "25.3" is
    // a number with '.' and text with ','; "4711" is a number with either.
    const QRegularExpression number(
        QStringLiteral("^-?\\d+(%1\\d+)?$").arg(QRegularExpression::escape(QString(decimalMark))));
    return number.match(text).hasMatch() ? CellType::Number : CellType::Text;
}

using CellTypes = QList<CellType>;
// What each of the current ten columns should become in the spreadsheet: time, offset, reading
// number, type, input function, main, second, unit, flags, event.
const CellTypes kColumnTypes = {
    CellType::DateTime, CellType::Time,   CellType::Number, CellType::Text, CellType::Text,
    CellType::Number,   CellType::Number, CellType::Text,   CellType::Text, CellType::Text};

// Alarms among the mixed readings: one before the first, two after the second, one after the
// last.
QList<RunEvent> MixedEvents()
{
    // RunEventOf's second argument is the number of readings the event follows. The first comes
    // 500 ms before reading 1, the middle two 1.5 s after kAt, after reading 2, and the last 9 s
    // after kAt, after reading 8.
    const MadeAlarm falls{.rises = false, .kind = AlarmKind::Low, .limit = -5.5, .value = 2.5};
    return {
        RunEventOf({.value = 60.5}, 0, kAt.addMSecs(-500)),
        RunEventOf(falls, 2, kAt.addMSecs(1500)),
        RunEventOf({.kind = AlarmKind::Open}, 2, kAt.addMSecs(1500)),
        RunEventOf({.rises = false, .cause = AlarmEvent::Cause::LimitChanged}, 8, kAt.addSecs(9))};
}

} // namespace

Q_DECLARE_METATYPE(CellTypes)

class SpreadsheetCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale is set, so QLocale() means the C locale in every test, whatever the
    // machine's own locale is.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void styles();
    void linesOfLiveReadings_data();
    void linesOfLiveReadings();
    void timesAndOffsets();
    void textsQuotedAndNeutralised();
    void recordsFromOlderTexts();
    void readsBackAsMadeLive_data();
    void readsBackAsMadeLive();
    void readsTheOlderLayout();
    void keepsTheLastReadings();
    void eventLines_data();
    void eventLines();
    void eventsAmongTheReadings();
    void refuses_data();
    void refuses();
    void cellTypesInASpreadsheet_data();
    void cellTypesInASpreadsheet();
    void pythonCsvReadsIt();
    void libreOfficeReadsIt();
};

void SpreadsheetCsvTest::styles()
{
    // C and US English get the comma style; German and French get the semicolon style.
    QCOMPARE(CsvStyle::forLocale(QLocale::c()), kComma);
    QCOMPARE(CsvStyle::forLocale(QLocale(QLocale::English, QLocale::UnitedStates)), kComma);
    QCOMPARE(CsvStyle::forLocale(kGerman), kSemicolon);
    QCOMPARE(CsvStyle::forLocale(QLocale(QLocale::French, QLocale::France)), kSemicolon);
    QCOMPARE(kSemicolon.separator(), ';');
    QCOMPARE(kSemicolon.decimalMark(), ',');
    // The option's words, and each style's word back.
    QCOMPARE(CsvStyle::fromWord(u"comma", kGerman), kComma);
    QCOMPARE(CsvStyle::fromWord(u" Semicolon "), kSemicolon);
    QCOMPARE(CsvStyle::fromWord(u"auto", kGerman), kSemicolon);
    QCOMPARE(CsvStyle::fromWord(u"auto", QLocale::c()), kComma);
    QVERIFY(!CsvStyle::fromWord(u"tab"));
    QVERIFY(!CsvStyle::fromWord(u""));
    for (const CsvStyle style : {kComma, kSemicolon})
        QCOMPARE(CsvStyle::fromWord(style.word()), style);
}

void SpreadsheetCsvTest::linesOfLiveReadings_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<CsvStyle>("style");
    QTest::addColumn<QByteArray>("bytes");
    // The style alone decides the bytes: in the comma style the German locale gives the same lines
    // as C.
    QTest::newRow("comma, C") << QLocale::c() << kComma << kMixedLines;
    QTest::newRow("comma, German") << kGerman << kComma << kMixedLines;
    QTest::newRow("semicolon, German") << kGerman << kSemicolon << kMixedSemicolonLines;
    QTest::newRow("semicolon, C") << QLocale::c() << kSemicolon << kMixedSemicolonLines;
}

void SpreadsheetCsvTest::linesOfLiveReadings()
{
    QFETCH(QLocale, locale);
    QFETCH(CsvStyle, style);
    QFETCH(QByteArray, bytes);
    const SharedState s = LogOf(MixedFrames(), locale);
    // heading() must be the first line of the export with its CRLF, and styleOf() must know the
    // style from the bytes.
    QCOMPARE(SpreadsheetCsv::exportBytes(s, style), bytes);
    QCOMPARE(SpreadsheetCsv::heading(style), bytes.left(bytes.indexOf('\n') + 1));
    QCOMPARE(SpreadsheetCsv::styleOf(bytes), style);
    // A recording numbers by its own count.
    const QByteArray line = SpreadsheetCsv::line(s.record(1), 4711, style);
    QCOMPARE(line.split(style.separator()).value(2), QByteArray("4711"));
}

void SpreadsheetCsvTest::timesAndOffsets()
{
    DataRecord r;
    r.Marks.known = true;
    r.Value = 1;
    // Uses the default style and joins the first two cells, the time and the offset, back with a
    // comma.
    const auto timeCells = [&r] {
        return SpreadsheetCsv::line(r, 1).split(',').mid(0, 2).join(',');
    };
    // An offset of -(5 * 3600 + 1800) = -19800 seconds is written as "-05:30", and UTC as
    // "+00:00".
    r.Arrival =
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::OffsetFromUTC, -(5 * 3600 + 1800));
    QCOMPARE(timeCells(), QByteArray("2026-01-02T03:04:05.006,-05:30"));
    r.Arrival = QDateTime(QDate(2026, 1, 2), QTime(23, 59, 59, 999), Qt::UTC);
    QCOMPARE(timeCells(), QByteArray("2026-01-02T23:59:59.999,+00:00"));
    // A time whose offset the file it came from did not hold: the wall clock as it was.
    r.Arrival = QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9), Qt::LocalTime);
    r.Marks.offsetKnown = false;
    QCOMPARE(timeCells(), QByteArray("2026-07-03T14:05:09.000,"));
    // A time that is not valid leaves both cells empty.
    r.Arrival = QDateTime();
    QCOMPARE(timeCells(), QByteArray(","));

    // Read back: an offset makes a time with it, none the local wall-clock time.
    const QByteArray h = SpreadsheetCsv::heading();
    // The second line uses a space for the T and has no milliseconds, yet it is taken as a local
    // time with no offset known. The third line holds no time at all.
    const SpreadsheetCsv::ReadResult back =
        SpreadsheetCsv::read(h + "2026-01-02T03:04:05.006,-05:30,1,,,1.0,,,,\r\n"
                                 "2026-07-03 14:05:09,,2,,,1.0,,,,\r\n"
                                 ",,3,,,1.0,,,,\r\n");
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.records[0].Arrival, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6),
                                                Qt::OffsetFromUTC, -(5 * 3600 + 1800)));
    QVERIFY(back.records[0].Marks.offsetKnown);
    QCOMPARE(back.records[1].Arrival, QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9), Qt::LocalTime));
    QVERIFY(!back.records[1].Marks.offsetKnown);
    // TimeText for a record that was read is what RecordTimeText makes of its time in the C
    // locale; a record without a time has none.
    QCOMPARE(back.records[1].TimeText,
             RecordTimeText(QDateTime(QDate(2026, 7, 3), QTime(14, 5, 9)), QLocale::c()));
    QVERIFY(!back.records[2].Arrival.isValid());
    QCOMPARE(back.records[2].TimeText, QString());
    // Written again, as they were read.
    QCOMPARE(SpreadsheetCsv::line(back.records[1], 2).left(25),
             QByteArray("2026-07-03T14:05:09.000,,"));
}

void SpreadsheetCsvTest::textsQuotedAndNeutralised()
{
    // Texts the program's files never hold, but a record might: quoted as RFC 4180 says, and
    // kept from being run as a formula by a spreadsheet.
    DataRecord r;
    r.Marks.known = true;
    // The type text starts a formula and holds quotes, and the unit text holds both separators.
    // Both cells are quoted in both styles, with the inner quotes doubled and an apostrophe put
    // before the formula.
    r.FuncText = "=HYPERLINK(\"http://x\";\"a\")";
    r.UnitText = "a;b,c";
    r.Marks.unitShown = true;
    QCOMPARE(
        SpreadsheetCsv::line(r, 1, kComma),
        QByteArray(",,1,\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\",,0.0,0.0,\"a;b,c\",,\r\n"));
    QCOMPARE(
        SpreadsheetCsv::line(r, 1, kSemicolon),
        QByteArray(";;1;\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\";;0,0;0,0;\"a;b,c\";;\r\n"));

    struct
    {
        const char *text;
        bool formula;
    } const cases[] = {
        {"=1+1", true},       {"+1+cmd|' /C x'!A0", true},
        {"@SUM(A1)", true},   {"-2+3+cmd|' /C x'!A0", true},
        {"\tx", true},        {"\r\nx", true},
        {"-12.3/4.5", false}, {"-1.0", false},
        {"+2,5", false},      {"-", true},
        {"-12,3/OL", false},  {"TYPE K", false},
        {"'=1", false},       {"''+1", false},
        {"", false},          {"13.12.26\\17:04:15", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        QVERIFY2(CsvField::looksLikeFormula(text) == c.formula, c.text);
        const QString cell = CsvField::neutralised(text);
        // A cell never starts a formula, and every text comes back whole, apostrophes too.
        QVERIFY2(!CsvField::looksLikeFormula(cell), c.text);
        QCOMPARE(CsvField::restored(cell), text);
    }
    // "=1" gets an apostrophe, and so does "'=1", whose own apostrophe restored() would otherwise
    // take away. "'x" is written as it is.
    QCOMPARE(CsvField::neutralised("=1"), QStringLiteral("'=1"));
    QCOMPARE(CsvField::neutralised("'=1"), QStringLiteral("''=1"));
    QCOMPARE(CsvField::neutralised("'x"), QStringLiteral("'x"));
}

void SpreadsheetCsvTest::recordsFromOlderTexts()
{
    // Records made from a text report know only their texts: the numbers come from those, and
    // what the report never held (the offset, the input function, the flags) stays empty.
    DataRecord r;
    // Marks are left at their defaults here, so the numbers come from DataText. "25,3/OL" is read
    // with a comma decimal and gives a main of 25.3 and an empty second.
    r.FuncText = "TYPE K";
    r.DataText = "25,3/OL";
    r.UnitText = "K";
    r.Arrival = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9), Qt::LocalTime);
    QCOMPARE(SpreadsheetCsv::line(r, 3),
             QByteArray("2026-03-07T14:05:09.000,,3,TYPE K,,25.3,,K,,\r\n"));
    // "OL/,5" gives an empty main and a second of 0.5, written "0,5" in the semicolon style. The
    // initial unit text and an invalid time both leave their cells empty.
    r.DataText = "OL/,5";
    r.UnitText = kInitialUnitText; // no unit shown yet
    r.Arrival = QDateTime();
    QCOMPARE(SpreadsheetCsv::line(r, 3, kSemicolon), QByteArray(";;3;TYPE K;;;0,5;;;\r\n"));
    // Data text that cannot be read leaves both value cells empty; the rest of the line is still
    // written.
    r.DataText = "junk";
    QCOMPARE(SpreadsheetCsv::line(r, 3), QByteArray(",,3,TYPE K,,,,,,\r\n"));
}

void SpreadsheetCsvTest::readsBackAsMadeLive_data()
{
    linesOfLiveReadings_data();
}

void SpreadsheetCsvTest::readsBackAsMadeLive()
{
    QFETCH(QLocale, locale);
    QFETCH(CsvStyle, style);
    QFETCH(QByteArray, bytes);
    const SharedState live = LogOf(MixedFrames(), locale);
    // Read with the row's locale, since the live TimeText and DataText were formatted with it,
    // FormatTenths among them.
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(bytes, locale);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.total, qint64(live.DataCount));
    QCOMPARE(back.records.size(), qsizetype(live.DataCount));
    for (int k = 1; k <= live.DataCount; ++k) {
        const DataRecord &a = live.record(k);
        const DataRecord &b = back.records[k - 1];
        QCOMPARE(b.No, k);
        QCOMPARE(b.FuncText, a.FuncText);
        // The unit the frame showed, and a frame without one carrying the last on.
        QCOMPARE(b.UnitText, a.UnitText);
        QCOMPARE(b.Marks.unitShown, a.Marks.unitShown);
        QCOMPARE(b.TimeText, a.TimeText);
        QCOMPARE(b.Arrival, a.Arrival);
        QCOMPARE(b.Marks.function, a.Marks.function);
        QCOMPARE(b.Marks.singleInput, a.Marks.singleInput);
        QCOMPARE(b.Marks.hold, a.Marks.hold);
        QCOMPARE(b.Marks.mem, a.Marks.mem);
        QCOMPARE(b.Marks.statMode, a.Marks.statMode);
        QCOMPARE(b.Marks.mainOverload, a.Marks.mainOverload);
        QCOMPARE(b.Marks.secondOverload, a.Marks.secondOverload);
        // What the file cannot hold: an overloaded main's raw value, a hidden second's text.
        if (!a.Marks.mainOverload) QCOMPARE(b.Value, a.Value);
        // Reading 4 is the single input: the live record's DataText hides the second, while the
        // one read back has the main's tenths and then a "/" with nothing after it.
        if (k == 4) {
            QCOMPARE(b.DataText, FormatTenths(0.5, locale) + "/");
            continue;
        }
        QCOMPARE(b.DataText, a.DataText);
    }
    // Frame 8 showed no unit, yet the last unit shown in the file as a whole is still the Celsius
    // constant.
    QVERIFY(!back.records[7].Marks.unitShown);
    QCOMPARE(back.unitShown, kDegreeCelsius);
    // Written again, in either style, the bytes are the same as the live log's.
    SharedState again;
    for (const DataRecord &r : back.records)
        *again.appendRecord() = r;
    for (int k = 1; k <= again.DataCount; ++k)
        again.record(k).No = k;
    QCOMPARE(SpreadsheetCsv::exportBytes(again, style), bytes);
    const CsvStyle other = style.other();
    QCOMPARE(SpreadsheetCsv::exportBytes(again, other), SpreadsheetCsv::exportBytes(live, other));
}

void SpreadsheetCsvTest::readsTheOlderLayout()
{
    QVERIFY(SpreadsheetCsv::looksLikeOne(kOlderLines));
    // looksLikeOne accepts the older heading, but styleOf gives it no style.
    QVERIFY(!SpreadsheetCsv::styleOf(kOlderLines)); // a recording is not continued in it
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(kOlderLines);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.records.size(), qsizetype(4));
    const DataRecord &first = back.records[0];
    // In this layout the offset is part of the time cell. "Z" is read as an offset of zero, and
    // "UNIT" before any unit as the initial unit text.
    QCOMPARE(first.Arrival, kAt);
    QCOMPARE(first.UnitText, kInitialUnitText);
    QCOMPARE(back.records[3].Arrival,
             QDateTime(QDate(2026, 12, 13), QTime(17, 4, 19, 123), Qt::UTC).toOffsetFromUtc(0));
    // The flags cell "T1" marks the single input with its input function.
    QVERIFY(back.records[2].Marks.singleInput);
    QCOMPARE(back.records[2].Marks.function, InputFunction::T1);
    QCOMPARE(back.records[1].DataText, QStringLiteral("OL/24.8"));
    // In this layout: the input function known only for the single input, no "UNIT".
    QCOMPARE(SpreadsheetCsv::exportBytes([&] {
                 SharedState s;
                 for (const DataRecord &r : back.records)
                     *s.appendRecord() = r;
                 for (int k = 1; k <= s.DataCount; ++k)
                     s.record(k).No = k;
                 return s;
             }()),
             QByteArray("time,utc_offset,reading,type,input_function,main,second,unit,flags,"
                        "event\r\n"
                        "2026-12-13T17:04:15.123,+01:00,1,TYPE K,,25.3,24.8,,,\r\n"
                        "2026-12-13T17:04:16.123,+01:00,2,TYPE K,,,24.8,\xe2\x84\x83,,\r\n"
                        "2026-12-13T17:04:18.123,+01:00,3,TYPE K,T1,0.5,,\xe2\x84\x83,,\r\n"
                        "2026-12-13T17:04:19.123,+00:00,4,TYPE J,,-12.3,130.0,\xe2\x84\x89,"
                        "HOLD MEM MAX,\r\n"));
}

void SpreadsheetCsvTest::keepsTheLastReadings()
{
    QByteArray bytes = SpreadsheetCsv::heading(kSemicolon);
    for (int i = 1; i <= 7; ++i)
        bytes += i == 4 ? QByteArray("\r\n") // a blank line is no reading
                        : ";;" + QByteArray::number(i * 10) + ";;T1/T2;1,0;2,0;" +
                              (i == 2 ? QByteArray("K") : QByteArray()) + ";;\r\n";
    const SpreadsheetCsv::ReadResult r =
        SpreadsheetCsv::read(bytes, QLocale::c(), 4, kDegreeFahrenheit);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.total, qint64(6));
    QCOMPARE(r.records.size(), qsizetype(4));
    QCOMPARE(r.records.front().No, 1);
    QCOMPARE(r.records.back().No, 4);
    QCOMPARE(r.records.front().TimeText, QString()); // no time: none shown
    QCOMPARE(r.records.front().DataText, QStringLiteral("1.0/2.0"));
    // The unit before the bytes is carried until a line shows one, then that one.
    QCOMPARE(r.records.back().UnitText, QStringLiteral("K"));
    QCOMPARE(r.unitShown, QStringLiteral("K"));
    // Keeping all of them, the first reading comes before any unit, and no unit was passed, so it
    // gets the initial unit text.
    const SpreadsheetCsv::ReadResult start = SpreadsheetCsv::read(bytes, QLocale::c(), 7);
    QCOMPARE(start.records.front().UnitText, kInitialUnitText);
    // LF line ends and a byte-order mark from another program are read too.
    const SpreadsheetCsv::ReadResult lf = SpreadsheetCsv::read(
        "\xEF\xBB\xBFtime,utc_offset,reading,type,input_function,main,second,unit,flags\n"
        ",,1,,T1,2.5,,K,\n");
    QVERIFY2(lf.ok(), qPrintable(lf.error));
    QCOMPARE(lf.records.size(), qsizetype(1));
    QCOMPARE(lf.records[0].DataText, QStringLiteral("2.5/"));
    QVERIFY(SpreadsheetCsv::looksLikeOne("time,reading,function,main,second,unit,flags\n"));
    QVERIFY(!SpreadsheetCsv::looksLikeOne("\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n"));
    // A heading with an extra column is refused like the quoted one.
    QVERIFY(!SpreadsheetCsv::looksLikeOne(SpreadsheetCsv::heading().chopped(2) + ",extra\r\n"));
}

void SpreadsheetCsvTest::eventLines_data()
{
    QTest::addColumn<RunEvent>("event");
    QTest::addColumn<CsvStyle>("style");
    QTest::addColumn<QByteArray>("line");
    const QDateTime at = kAt.addSecs(1);
    // An event's words say when the alarm state began, with the offset written inside the text.
    const QByteArray since = "beyond it since 2026-12-13T17:04:15.123+01:00";
    // An event line has the time and offset cells, empty reading cells and its words in the last
    // cell. In the comma style its words hold no comma, so they are not quoted.
    QTest::newRow("rise, commas")
        << RunEventOf({.value = 60.5}, 1, at) << kComma
        << "2026-12-13T17:04:16.123,+01:00,,,,,,,,alarm rises: T1 high limit 60 \xe2\x84\x83; "
           "main reading 60.5 \xe2\x84\x83; " +
               since + "\r\n";
    // The words hold the separator: quoted.
    QTest::newRow("fall, semicolons")
        << RunEventOf({.rises = false,
                       .kind = AlarmKind::Low,
                       .limit = -5.5,
                       .value = -3.2,
                       .reading = AlarmReading::Second,
                       .input = "T2",
                       .unit = TemperatureUnit::Fahrenheit},
                      1, at)
        << kSemicolon
        << "2026-12-13T17:04:16.123;+01:00;;;;;;;;\"alarm falls: T2 low limit -5.5 \xe2\x84\x89; "
           "second reading -3.2 \xe2\x84\x89; " +
               since + "\"\r\n";
    QTest::newRow("open thermocouple")
        << RunEventOf({.kind = AlarmKind::Open}, 1, at) << kComma
        << "2026-12-13T17:04:16.123,+01:00,,,,,,,,alarm rises: T1 open thermocouple; main reading "
           "OL; " +
               since + "\r\n";
    // A limit that was changed or switched off ends the alarm; its words say so in place of a
    // reading.
    QTest::newRow("limit switched off")
        << RunEventOf({.rises = false,
                       .kind = AlarmKind::Low,
                       .limit = 35,
                       .cause = AlarmEvent::Cause::LimitChanged},
                      1, at)
        << kComma
        << "2026-12-13T17:04:16.123,+01:00,,,,,,,,alarm falls: T1 low limit 35 \xe2\x84\x83; the "
           "limit was changed or switched off; " +
               since + "\r\n";
    // A time read back from a text report, which never held its offset.
    RunEvent reported = RunEventOf({.value = 61}, 1, QDateTime(QDate(2026, 12, 13), QTime(17, 4)));
    // With the offset unknown, the offset cell stays empty and the wall-clock time is written.
    reported.offsetKnown = false;
    reported.text = "alarm rises: from a report";
    QTest::newRow("time without offset")
        << reported << kSemicolon
        << QByteArray("2026-12-13T17:04:00.000;;;;;;;;;alarm rises: "
                      "from a report\r\n");
}

void SpreadsheetCsvTest::eventLines()
{
    QFETCH(RunEvent, event);
    QFETCH(CsvStyle, style);
    QFETCH(QByteArray, line);
    QCOMPARE(SpreadsheetCsv::eventLine(event, style), line);
    QVERIFY(SpreadsheetCsv::isEventLine(line, style));
    // Between two readings it is no reading, and it comes back as written.
    const SharedState two = LogOf({Reading(1), Reading(2)}, QLocale::c());
    // The event line is put between two reading lines. total counts only the readings, and the
    // event comes back equal to the one written.
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(
        SpreadsheetCsv::heading(style) + SpreadsheetCsv::line(two.record(1), 1, style) + line +
        SpreadsheetCsv::line(two.record(2), 2, style));
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.total, qint64(2));
    QCOMPARE(back.records.size(), qsizetype(2));
    QVERIFY(!SpreadsheetCsv::isEventLine(SpreadsheetCsv::line(two.record(1), 1, style), style));
    QCOMPARE(back.events, QList<RunEvent>{event});
}

void SpreadsheetCsvTest::eventsAmongTheReadings()
{
    const SharedState log = LogOf(MixedFrames(), QLocale::c());
    const QList<RunEvent> events = MixedEvents();
    for (const CsvStyle style : {kComma, kSemicolon}) {
        const QByteArray bytes = SpreadsheetCsv::exportBytes(log, style, events);
        // Each after the reading it followed; the readings numbered on without a gap.
        QList<QByteArray> numbers;
        // The third cell of the twelve lines after the heading: 8 readings and 4 events. Events
        // have an empty reading cell, and the readings are numbered 1 to 8 around them.
        for (const QByteArray &row : bytes.split('\n').mid(1, 12))
            numbers << row.split(style.separator()).value(2);
        QCOMPARE(numbers,
                 (QList<QByteArray>{"", "1", "2", "", "", "3", "4", "5", "6", "7", "8", ""}));
        const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(bytes);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.total, qint64(log.DataCount));
        QCOMPARE(back.records.size(), qsizetype(log.DataCount));
        QCOMPARE(back.events, events);
        // The last readings kept: the events of the readings left out go with them.
        const SpreadsheetCsv::ReadResult last = SpreadsheetCsv::read(bytes, QLocale::c(), 5);
        QCOMPARE(last.records.size(), qsizetype(5));
        QCOMPARE(last.events.size(), qsizetype(1));
        QCOMPARE(last.events[0].after, qint64(5));
        QCOMPARE(last.events[0].text, events.last().text);
    }
    // The layout before the event column is read as it was; it has no events.
    QByteArray unevented;
    // The older layout is made by cutting ",event\r" (7 bytes) off the heading and ",\r" (2 bytes)
    // off each reading line, then adding CRLF back. The empty piece after the last '\n' is
    // skipped.
    for (QByteArray row : kMixedLines.split('\n')) {
        if (row.isEmpty()) continue;
        row.chop(row.endsWith(",event\r") ? 7 : 2);
        unevented += row + "\r\n";
    }
    QVERIFY(unevented.startsWith("time,utc_offset,reading,type,input_function,main,second,unit,"
                                 "flags\r\n2026"));
    QVERIFY(SpreadsheetCsv::looksLikeOne(unevented));
    QVERIFY(!SpreadsheetCsv::styleOf(unevented)); // a recording is not continued in it
    const SpreadsheetCsv::ReadResult back = SpreadsheetCsv::read(unevented);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(SpreadsheetCsv::read(kMixedLines).records.size(), back.records.size());
    QVERIFY(back.events.isEmpty());
}

void SpreadsheetCsvTest::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray h = SpreadsheetCsv::heading();
    const QByteArray s = SpreadsheetCsv::heading(kSemicolon);
    // A valid reading line in the comma style; with() returns a copy of it with every match of
    // from replaced.
    const QByteArray ok = "2026-12-13T17:04:15.123,+01:00,1,TYPE K,T1/T2,25.3,24.8,K,,\r\n";
    const auto with = [&ok](const char *from, const char *to) {
        return QByteArray(ok).replace(from, to);
    };
    QTest::newRow("empty") << QByteArray() << "heading";
    QTest::newRow("the quoted CSV")
        << QByteArray("\"NO.\",\"FUNC\",\"DATA\",\"UNIT\",\"TIME\"\r\n") << "heading";
    QTest::newRow("a text report")
        << QByteArray("Vantrel DATA REPORT\t1.1.26\t10:00:00\r\n") << "heading";
    QTest::newRow("fields") << h + ok + "x,1,2\r\n"
                            << "line 3: 3 fields";
    // "25,3" in the comma style splits into two cells, making 11 fields where the heading has 10.
    QTest::newRow("comma decimal in comma style")
        << h + with("25.3", "25,3") << "line 2: 11 fields";
    QTest::newRow("point decimal in semicolon style")
        << s + QByteArray(ok).replace(',', ';') << "line 2: a value";
    QTest::newRow("time in a locale's form")
        << h + with("2026-12-13T17:04:15.123", "13.12.26") << "line 2: the time";
    QTest::newRow("offset inside the time")
        << h + with("15.123,", "15.123+01:00,") << "line 2: the time";
    // A time without an offset is refused in the older layout, where the offset belonged in the
    // time cell, though the current layout allows it.
    QTest::newRow("older layout without offset")
        << QByteArray("time,reading,function,main,second,unit,flags\r\n"
                      "2026-12-13T17:04:15,1,TYPE K,25.3,24.8,K,\r\n")
        << "line 2: the time";
    QTest::newRow("no such day") << h + with("2026-12-13", "2026-02-30") << "line 2: the time";
    QTest::newRow("offset") << h + with("+01:00", "+1") << "line 2: the offset";
    // A value must have a digit before the point, and an overload must be an empty cell, never the
    // text "OL".
    QTest::newRow("number") << h + ok + with("25.3", ".5") << "line 3: a value";
    QTest::newRow("OL as text") << h + with("25.3", "OL") << "line 2: a value";
    QTest::newRow("reading") << h + with(",1,", ",x,") << "line 2: the reading";
    QTest::newRow("type") << h + with("TYPE K", "TYPE X") << "line 2: the type";
    QTest::newRow("formula as type") << h + with("TYPE K", "'=1+1") << "line 2: the type";
    QTest::newRow("unit") << h + with(",K,", ",mV,") << "line 2: the unit";
    // "UNIT" is taken only in the older layout. In the current one "T1" is no flag; the input
    // function has a column of its own.
    QTest::newRow("UNIT as shown") << h + with(",K,", ",UNIT,") << "line 2: the unit";
    QTest::newRow("input function") << h + with("T1/T2", "T3") << "line 2: the input function";
    QTest::newRow("flag") << h + with("K,,\r", "K,LOCK,\r") << "line 2: unknown flag LOCK";
    QTest::newRow("T1 as a flag") << h + with("K,,\r", "K,T1,\r") << "line 2: unknown flag T1";
    QTest::newRow("open quote") << h + with("TYPE K", "\"TYPE K") << "line 2: a quoted";
    QTest::newRow("stray quote") << h + with("TYPE K", "TY\"PE") << "line 2: a quote";
    QTest::newRow("not UTF-8") << h + with(",K,", ",\xb0"
                                                  "C,")
                               << "line 2: the unit";
    // A line with neither a reading number nor event words is refused at its reading cell.
    QTest::newRow("neither reading nor event") << h + with(",1,", ",,") << "line 2: the reading";
    // An event's words must stay on one line, even inside quotes.
    QTest::newRow("event over two lines")
        << h + ok + "2026-12-13T17:04:16.123,+01:00,,,,,,,,\"alarm rises:\r\nT1\"\r\n"
        << "line 3: the event is not one line";
}

void SpreadsheetCsvTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const SpreadsheetCsv::ReadResult r = SpreadsheetCsv::read(bytes);
    QVERIFY(!r.ok());
    // A heading error may name the heading anywhere in its text; other errors must start with the
    // reason. A refused read returns no records.
    QVERIFY2(r.error.startsWith(reason) || (reason == "heading" && r.error.contains(reason)),
             qPrintable(r.error));
    QVERIFY(r.records.isEmpty());
}

void SpreadsheetCsvTest::cellTypesInASpreadsheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("separator");
    QTest::addColumn<QLocale>("locale"); // the spreadsheet's
    QTest::addColumn<CellTypes>("types");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // For each locale, what the program writes by default there, events included.
    for (const QLocale &locale : {english, kGerman}) {
        // What the program writes by default where the spreadsheet runs.
        const CsvStyle style = CsvStyle::forLocale(locale);
        QTest::addRow("%s: its own style", qPrintable(locale.name()))
            << SpreadsheetCsv::exportBytes(LogOf(MixedFrames(), locale), style, MixedEvents())
            << style.separator() << locale << kColumnTypes;
    }
    // Why the style follows the locale, and why the offset has a cell of its own.
    CellTypes pointAsText = kColumnTypes;
    // A German spreadsheet takes "25.3" as text, so main and second are no numbers in the comma
    // style.
    pointAsText[5] = pointAsText[6] = CellType::Text;
    QTest::newRow("de_DE: the comma style") << kMixedLines << ',' << kGerman << pointAsText;
    // The older layout in an English spreadsheet: the time with its offset inside is text. The
    // seven columns are time, reading, type, main, second, unit and flags.
    QTest::newRow("en_US: the older layout")
        << kOlderLines << ',' << english
        << CellTypes{CellType::Text,   CellType::Number, CellType::Text, CellType::Number,
                     CellType::Number, CellType::Text,   CellType::Text};
}

void SpreadsheetCsvTest::cellTypesInASpreadsheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(char, separator);
    QFETCH(QLocale, locale);
    QFETCH(CellTypes, types);
    // The first character of the locale's decimal point: '.' for English and ',' for German.
    const char mark = locale.decimalPoint().at(0).toLatin1();
    const QList<QList<QByteArray>> rows = Cells(bytes, separator);
    QVERIFY(rows.size() > 1);
    for (qsizetype row = 1; row < rows.size(); ++row) {
        QCOMPARE(rows[row].size(), types.size());
        for (qsizetype column = 0; column < types.size(); ++column) {
            const CellType got = SpreadsheetCellType(rows[row][column], mark);
            // An empty cell passes any type, since overloads and event lines leave cells empty.
            QVERIFY2(got == types[column] || got == CellType::Empty,
                     qPrintable(QStringLiteral("line %1, column %2: %3")
                                    .arg(row + 1)
                                    .arg(QString::fromUtf8(rows[0][column]),
                                         QString::fromUtf8(rows[row][column]))));
        }
    }
}

void SpreadsheetCsvTest::pythonCsvReadsIt()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QSKIP("python3 is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A German log is written in both styles. The script turns ',' into '.' before float(), so
    // both files must print the same lines.
    const SharedState s = LogOf(MixedFrames(), kGerman);
    // What a script makes of either style: the heading, numbers as floats, empty cells, local
    // times and their offsets, and the events told from the readings by their empty number.
    const QString script = QStringLiteral(R"(
import csv, sys, datetime
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.DictReader(f, delimiter=sys.argv[2], strict=True))
for r in rows:
    t = datetime.datetime.fromisoformat(r['time'] + r['utc_offset'])
    if not r['reading']:
        print(t.isoformat(timespec='milliseconds'), 'event', r['event'][:18])
        continue
    num = lambda s: repr(float(s.replace(',', '.'))) if s else '-'
    print(t.isoformat(timespec='milliseconds'), int(r['reading']), r['type'] or '-',
          r['input_function'], num(r['main']), num(r['second']), r['unit'] or '-',
          r['flags'] or '-', r['event'] or '-')
)");
    for (const CsvStyle style : {kComma, kSemicolon}) {
        const QString path = dir.filePath(style.word() + QStringLiteral(".csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SpreadsheetCsv::exportBytes(s, style, MixedEvents()));
        file.close();
        QProcess p;
        // With -c the script gets the file path as sys.argv[1] and the separator as sys.argv[2].
        p.start(python, {QStringLiteral("-c"), script, path, QString(style.separator())});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // The events print at their own times: 500 ms before reading 1, two 500 ms after reading
        // 2, and one 2 s after reading 8. The values come back as floats, 0.0 and 130.0 included.
        QCOMPARE(
            QString::fromUtf8(p.readAllStandardOutput()),
            QStringLiteral("2026-12-13T17:04:14.623+01:00 event alarm rises: T1 hi\n"
                           "2026-12-13T17:04:15.123+01:00 1 TYPE K T1/T2 25.3 24.8 \u2103 - -\n"
                           "2026-12-13T17:04:16.123+01:00 2 TYPE K T1-T2/T1 - 24.8 \u2103 - -\n"
                           "2026-12-13T17:04:16.623+01:00 event alarm falls: T1 lo\n"
                           "2026-12-13T17:04:16.623+01:00 event alarm rises: T1 op\n"
                           "2026-12-13T17:04:17.123+01:00 3 TYPE K T1-T2/T2 25.3 - \u2103 - -\n"
                           "2026-12-13T17:04:18.123+01:00 4 TYPE K T1 0.5 - \u2103 - -\n"
                           "2026-12-13T17:04:19.123+01:00 5 TYPE J T2/T1 -12.3 130.0 \u2109 HOLD "
                           "MEM MAX -\n"
                           "2026-12-13T17:04:20.123+01:00 6 TYPE K T1/T2 0.0 5.0 \u2103 MIN -\n"
                           "2026-12-13T17:04:21.123+01:00 7 TYPE K T1 0.5 0.0 \u2103 AVG -\n"
                           "2026-12-13T17:04:22.123+01:00 8 - T1/T2 1.0 2.0 - - -\n"
                           "2026-12-13T17:04:24.123+01:00 event alarm falls: T1 hi\n"));
    }
}

namespace {

// The value type of every cell of the first sheet of a flat OpenDocument spreadsheet, row by
// row ("float", "date", "time", "string", "" for an empty cell), with the cell's value (a
// text's text).
QList<QList<std::pair<QString, QString>>> FlatOdsCells(const QByteArray &xml)
{
    // Walks the XML with QXmlStreamReader, comparing local names, so namespace prefixes do not
    // matter. Each table-row start opens a row, and each table-cell adds its value type and value,
    // taking date-value where present and office:value otherwise.
    QList<QList<std::pair<QString, QString>>> rows;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("table-row"))
            rows.append(QList<std::pair<QString, QString>>());
        // A p element fills in the text of the string cell just added. Reading it with
        // IncludeChildElements keeps text that sits inside child elements.
        if (r.name() == QLatin1String("p") && !rows.isEmpty() && !rows.last().isEmpty() &&
            rows.last().last().first == QLatin1String("string"))
            rows.last().last().second = r.readElementText(QXmlStreamReader::IncludeChildElements);
        if (r.name() != QLatin1String("table-cell") || rows.isEmpty()) continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString type = a.value(QLatin1String("office:value-type")).toString();
        const QString value = a.hasAttribute(QLatin1String("office:date-value"))
                                  ? a.value(QLatin1String("office:date-value")).toString()
                                  : a.value(QLatin1String("office:value")).toString();
        // toInt() gives 0 when the attribute is missing, hence the floor of 1. The cap of 64 keeps
        // a run of empty cells repeated across the whole sheet small.
        const int repeated =
            std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
        for (int i = 0; i < repeated && i < 64; ++i)
            rows.last().append({type, value});
    }
    return rows;
}

} // namespace

void SpreadsheetCsvTest::libreOfficeReadsIt()
{
    // A round trip through LibreOffice Calc: slow, and LibreOffice is no dependency of the
    // tests, so scripts/check runs it where it is installed.
    if (qEnvironmentVariableIsEmpty("VANTREL_SPREADSHEET_CHECK"))
        QSKIP("VANTREL_SPREADSHEET_CHECK is not set (scripts/check sets it)");
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess localeList;
    localeList.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    localeList.waitForFinished(10000);
    // The list is lowercased, so "en_US.UTF-8" is looked for as "en_us.utf8", the hyphen removed.
    // If either locale is missing, the whole test is skipped.
    const QString locales = QString::fromLatin1(localeList.readAllStandardOutput()).toLower();
    struct Setting
    {
        const char *name;
        QLocale locale;
    } const settings[] = {{"en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates)},
                          {"de_DE.UTF-8", kGerman}};
    for (const Setting &setting : settings) {
        if (!locales.contains(QString::fromLatin1(setting.name).toLower().remove(u'-')))
            QSKIP(qPrintable(
                QStringLiteral("the locale %1 is not made").arg(QLatin1String(setting.name))));
        // What the program writes there by default, read with Calc's defaults for that locale
        // (the import language is the locale's); only the separator and UTF-8 are chosen.
        const CsvStyle style = CsvStyle::forLocale(setting.locale);
        const SharedState s = LogOf(MixedFrames(), setting.locale);
        const QList<RunEvent> events = MixedEvents();
        const QString name = QStringLiteral("run-%1").arg(setting.locale.name());
        QFile file(dir.filePath(name + QStringLiteral(".csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SpreadsheetCsv::exportBytes(s, style, events));
        file.close();
        QProcess calc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LANG and LC_ALL set Calc's locale, and with it the import language under test. HOME
        // gives Calc a profile of its own in the temporary folder.
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(setting.name));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(setting.name));
        env.insert(QStringLiteral("HOME"), dir.path()); // a profile of its own
        calc.setProcessEnvironment(env);
        calc.start(soffice,
                   {QStringLiteral("--headless"),
                    QStringLiteral("--infilter=CSV:%1,34,76,1").arg(int(style.separator())),
                    QStringLiteral("--convert-to"), QStringLiteral("fods"),
                    QStringLiteral("--outdir"), dir.path(), file.fileName()});
        QVERIFY(calc.waitForFinished(300000));
        QFile converted(dir.filePath(name + QStringLiteral(".fods")));
        QVERIFY2(converted.open(QIODevice::ReadOnly), calc.readAllStandardError().constData());
        const auto rows = FlatOdsCells(converted.readAll());
        // Row 0 is the heading, so each reading and each event needs a row after it.
        QVERIFY(rows.size() > s.DataCount + events.size());
        QStringList functions;
        int n = 0;
        qsizetype event = 0;
        // An event row is known by a reading cell with no value type. Its words must match the
        // next event, taken in order.
        for (qsizetype row = 1; row <= s.DataCount + events.size(); ++row) {
            const auto &cells = rows[row];
            const QString where = QStringLiteral("%1, line %2").arg(setting.name).arg(row + 1);
            QVERIFY2(cells.size() >= 9, qPrintable(where));
            QCOMPARE(cells[0].first, QStringLiteral("date"));
            // An event: a date-time, no reading, its words as a text.
            if (cells[2].first.isEmpty()) {
                QVERIFY2(event < events.size() && cells.size() >= 10, qPrintable(where));
                QCOMPARE(cells[5].first, QString());
                QCOMPARE(cells[9].first, QStringLiteral("string"));
                QCOMPARE(cells[9].second, events[event++].text);
                continue;
            }
            const DataRecord &r = s.record(++n);
            // The flat file writes hundredths of a second.
            const QDateTime cellTime = QDateTime::fromString(cells[0].second, Qt::ISODateWithMs);
            // The record's date and time are compared without the offset. Hundredths can be up to
            // 9 ms off, for example 15.123 written as 15.12.
            QVERIFY2(std::abs(cellTime.msecsTo(QDateTime(r.Arrival.date(), r.Arrival.time()))) < 10,
                     qPrintable(where + u' ' + cells[0].second));
            QCOMPARE(cells[2].first, QStringLiteral("float"));
            QCOMPARE(cells[2].second.toInt(), n);
            // The input function as the display showed it.
            QCOMPARE(cells[4].first, QStringLiteral("string"));
            QCOMPARE(cells[4].second, InputFunctionName(r.Marks.function));
            functions << cells[4].second;
            if (!r.Marks.mainOverload) {
                QCOMPARE(cells[5].first, QStringLiteral("float"));
                // The file holds tenths, so -0.04 is compared as 0.0.
                QCOMPARE(cells[5].second.toDouble(), std::round(r.Value * 10) / 10);
            }
            // The second is checked only on reading 1; later ones may leave it empty.
            if (n == 1) QCOMPARE(cells[6].first, QStringLiteral("float"));
            // The unit cell is text, or empty where no unit was shown.
            QVERIFY2(cells[7].first == QLatin1String("string") ||
                         (cells[7].first.isEmpty() && !r.Marks.unitShown),
                     qPrintable(where));
        }
        QCOMPARE(event, events.size());
        functions.removeDuplicates();
        // The eight readings show five different names: T1/T2, T1-T2/T1, T1-T2/T2, T1 and T2/T1.
        QCOMPARE(functions.size(), 5); // every input function the meter sends
    }
}

QTEST_GUILESS_MAIN(SpreadsheetCsvTest)
#include "tst_spreadsheetcsv.moc"
