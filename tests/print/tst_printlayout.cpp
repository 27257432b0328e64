// The two printed reports: page layout on a recording canvas (places, fonts, page breaks,
// footers, failures, cancel) and the exact geometry of Qt's own PDF output.
#include "pdftext.h"

#include "core/sharedstate.h"
#include "print/datareport.h"
#include "print/graphreport.h"
#include "print/qprintercanvas.h"
#include "print/recordingcanvas.h"
#include "print/reportprogress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = RecordingCanvas::Kind;
// The print date handed to both data report calls; every footer must repeat it in parentheses
// after the page number.
const QString kDate = QStringLiteral("07.03.26");
// Left edges in twips of the five columns, NO. to TIME, shared by headings and rows; the PDF test
// turns twips into points by dividing by 20.
const QList<int> kColumnXs = {1100, 2100, 5100, 6600, 7600};
// The degree Celsius sign as every row's unit, so the PDF test can check that a non-ASCII
// character comes back out of the file's text.
const QString kCelsius = QString::fromUtf8("\u2103");

// Builds reading i the same way every time, so the page checks can rebuild any row from its number
// alone: odd numbers get FUNC "K", even ones an empty FUNC, and the seconds field is i modulo 60
// padded to two digits, so i = 65 gives 05.
DataRecord recordFor(int i)
{
    DataRecord r;
    r.No = i;
    r.Value = i;
    r.FuncText = i % 2 ? QStringLiteral("K") : QString();
    r.DataText = QString::number(i) + QStringLiteral(".5");
    r.UnitText = kCelsius;
    r.TimeText = QStringLiteral("07.03.26\\14:05:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    return r;
}

// Readings numbered 1 to count; a count of 0 gives an empty list.
std::vector<DataRecord> records(int count)
{
    std::vector<DataRecord> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i)
        out.push_back(recordFor(i));
    return out;
}

// Checks every recorded property of one text item: its string, its place in twips, the font
// family, the point size and the weight.
void compareText(const RecordingCanvas::Item &item, int x, int y, const QString &text, int size,
                 bool bold)
{
    QCOMPARE(item.kind, Kind::Text);
    QCOMPARE(item.text, text);
    QCOMPARE(item.x, x);
    QCOMPARE(item.y, y);
    QCOMPARE(item.family, QStringLiteral("Arial"));
    QCOMPARE(item.pointSize, size);
    QCOMPARE(item.bold, bold);
}

// Title, headings, the rows firstReading.. and the footer, in that order and nothing else.
void checkDataPage(const RecordingCanvas &canvas, int page, int firstReading, int rows)
{
    const QList<RecordingCanvas::Item> texts = canvas.itemsOn(page, Kind::Text);
    // One title, five headings, five cells per row and one footer; a full page of 36 rows is 1 + 5
    // + 180 + 1 = 188 texts.
    QCOMPARE(texts.size(), 1 + 5 + 5 * rows + 1);
    compareText(texts[0], 2200, 400, QStringLiteral("Vantrel Data Report"), 24, true);
    const QStringList headings = {"NO.", "FUNC", "DATA", "UNIT", "TIME"};
    for (int c = 0; c < 5; ++c)
        compareText(texts[1 + c], kColumnXs[c], 1200, headings[c], 15, true);
    // Row k sits at y 1200 + 400k, so row 36 lands at 15600, which the PDF test expects for
    // reading 36; its texts start at index 1 + 5k, right after the title and the headings.
    for (int k = 1; k <= rows; ++k) {
        const DataRecord r = recordFor(firstReading + k - 1);
        // The NO. cell carries a blank on each side, so reading 7 is drawn as " 7 ".
        const QStringList cells = {" " + QString::number(r.No) + " ", r.FuncText, r.DataText,
                                   r.UnitText, r.TimeText};
        for (int c = 0; c < 5; ++c)
            compareText(texts[1 + 5 * k + c], kColumnXs[c], 1200 + 400 * k, cells[c], 12, false);
    }
    // The footer keeps the font in use: the rows', or the headings' on a page without rows.
    compareText(texts.last(), 11906 / 2 - 2000, 16000,
                QStringLiteral("Page %1   (%2)").arg(page).arg(kDate), rows ? 12 : 15, rows == 0);
}

// Plays the progress window: it keeps the page count given to start, every page reported and
// whether finish was called.
class ScriptedProgress final : public ReportProgress
{
public:
    int cancelAfter = 0; // page after which the user cancels; 0: never
    int pageCount = 0;
    QList<int> pages;
    bool finished = false;
    void start(int count) override { pageCount = count; }
    bool pageDone(int page) override
    {
        pages << page;
        // Returning false asks the report to stop; with cancelAfter 3, pages 1 and 2 return true
        // and page 3 returns false.
        return cancelAfter == 0 || page < cancelAfter;
    }
    void finish() override { finished = true; }
};

// The 17 scale labels from top to bottom, 400 down to -400 in steps of 50; the graph test expects
// them at y 2834 + 414k.
QStringList scaleCaptions()
{
    return {"400", "350",  "300",  "250",  "200",  "150",  "100",  "50",  "0",
            "-50", "-100", "-150", "-200", "-250", "-300", "-350", "-400"};
}

// Scale labels, the three page-number captions and the time stamp, in the order GraphCaptions
// takes them.
GraphCaptions captions()
{
    return {scaleCaptions(), {"1", "50", "100"}, QStringLiteral("07.03.26 14:05:09")};
}

// A freshly reset state holding the values as readings, each numbered with DataCount after its
// append; FollowNewestPage runs only after every append, so the page is chosen from the final log.
SharedState stateWith(const QList<double> &values)
{
    SharedState s;
    ResetToStartupDefaults(s);
    for (double v : values) {
        DataRecord *r = s.appendRecord();
        r->No = s.DataCount;
        r->Value = v;
    }
    FollowNewestPage(s);
    return s;
}

} // namespace

class PrintLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dataReportPages_data();
    void dataReportPages();
    void fullLogFills1389Pages();
    void dataReportFailureDropsDocument_data();
    void dataReportFailureDropsDocument();
    void dataReportCancelPartWay();

    void graphReport_data();
    void graphReport();
    void graphReportNeedsEveryCaption();

    void dataReportOnQtPdf();
    void graphReportOnQtPdfIsLandscape();
};

// Rows on each page for a log size; 36 rows fit on a page, so 73 readings need two full pages and
// a third holding reading 73.
void PrintLayoutTest::dataReportPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("rowsPerPage");
    QTest::newRow("1 reading") << 1 << QList<int>{1};
    QTest::newRow("36: the break leaves an empty page 2") << 36 << QList<int>{36, 0};
    QTest::newRow("37: reading 37 alone on page 2") << 37 << QList<int>{36, 1};
    QTest::newRow("73") << 73 << QList<int>{36, 36, 1};
}

void PrintLayoutTest::dataReportPages()
{
    QFETCH(int, count);
    QFETCH(QList<int>, rowsPerPage);
    RecordingCanvas canvas;
    ScriptedProgress progress;
    // Progress is passed here so its start count and reported pages can be checked against the
    // canvas below.
    QCOMPARE(PrintDataReport(canvas, records(count), count, kDate, &progress),
             ReportOutcome::Printed);
    QVERIFY(canvas.began() && canvas.ended() && !canvas.aborted());
    QCOMPARE(canvas.orientation(), PrintCanvas::Orientation::Portrait);
    // The canvas, DataReportPageCount, the count given to start and the pages reported must all
    // agree, including the empty second page at 36 readings.
    QCOMPARE(canvas.pages(), rowsPerPage.size());
    QCOMPARE(DataReportPageCount(count), rowsPerPage.size());
    QCOMPARE(progress.pageCount, rowsPerPage.size());
    QCOMPARE(progress.pages.size(), rowsPerPage.size());
    QVERIFY(progress.finished);
    int first = 1;
    for (int page = 1; page <= rowsPerPage.size(); ++page) {
        checkDataPage(canvas, page, first, rowsPerPage[page - 1]);
        // A failing QCOMPARE inside the helper only leaves the helper, so the loop stops here to
        // report the first bad page instead of piling up failures.
        if (QTest::currentTestFailed()) return;
        first += rowsPerPage[page - 1];
    }
    // The data report is text only: no line is drawn on any page.
    QVERIFY(canvas.ofKind(Kind::Line).isEmpty());
}

void PrintLayoutTest::fullLogFills1389Pages()
{
    RecordingCanvas canvas;
    // No progress is passed here, so the report has to run without one.
    QCOMPARE(PrintDataReport(canvas, records(MaxLogSize), MaxLogSize, kDate),
             ReportOutcome::Printed);
    QCOMPARE(canvas.pages(), 1389);
    QCOMPARE(DataReportPageCount(MaxLogSize), 1389);
    // The last page starts at reading 1388 * 36 + 1 = 49969 and holds 32 rows, which makes
    // MaxLogSize 50000 as the page count check implies.
    checkDataPage(canvas, 1389, 1388 * 36 + 1, 32);
    // A middle page is full: page 700 starts at reading 699 * 36 + 1 = 25165.
    checkDataPage(canvas, 700, 699 * 36 + 1, 36);
}

// failAt is the 1-based canvas operation that fails: begin is 1, a page header takes 8 operations
// of which 6 are texts, a row takes 6 of which 5 are texts, and a footer and a page break take 1
// each.
void PrintLayoutTest::dataReportFailureDropsDocument_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("textsDrawn");
    QTest::newRow("begin") << 1 << 0;
    QTest::newRow("title font") << 2 << 0;
    // Operations 3, 5 and 6 draw the title and the first two headings, so failing at 7 leaves 3
    // texts.
    QTest::newRow("third heading") << 7 << 3;
    // Trace: 1 + 8 + 216 + 1 = 226 operations fill page 1 with its footer, so the break to page 2
    // is operation 227 and 6 + 180 + 1 = 187 texts are already drawn.
    QTest::newRow("new page") << 1 + 8 + 36 * 6 + 1 + 1 << 6 + 36 * 5 + 1;
    // Both pages are complete after 242 operations and 199 texts; only the closing operation 243
    // fails, and the document must still be dropped.
    QTest::newRow("end") << 1 + 2 * 8 + 37 * 6 + 2 + 1 + 1 << 2 * 6 + 37 * 5 + 2;
}

void PrintLayoutTest::dataReportFailureDropsDocument()
{
    QFETCH(int, failAt);
    QFETCH(int, textsDrawn);
    RecordingCanvas canvas;
    // Operation failAt is the first to report failure; the report is expected to stop there and
    // draw nothing more.
    canvas.failAtOperation = failAt;
    QCOMPARE(PrintDataReport(canvas, records(37), 37, kDate), ReportOutcome::Failed);
    // Stopped at once, and the half document is dropped rather than printed.
    QCOMPARE(canvas.ofKind(Kind::Text).size(), textsDrawn);
    QVERIFY(!canvas.ended());
    QVERIFY(canvas.aborted());
}

void PrintLayoutTest::dataReportCancelPartWay()
{
    RecordingCanvas canvas;
    ScriptedProgress progress;
    // The user cancels on page 3, as pageDone(3) returns false.
    progress.cancelAfter = 3;
    QCOMPARE(PrintDataReport(canvas, records(500), 500, kDate, &progress),
             ReportOutcome::Cancelled);
    // 500 readings make 14 pages: 13 full ones hold 468, and the other 32 go on page 14.
    QCOMPARE(progress.pageCount, 14);
    QCOMPARE(progress.pages, QList<int>({1, 2, 3}));
    QCOMPARE(canvas.pages(), 3); // no page begun after the cancel
    QVERIFY(canvas.aborted());
    QVERIFY(!canvas.ended());
    // finish is called after a cancel too.
    QVERIFY(progress.finished);
}

// Points are 105 twips apart from x 3105, so point 100 is at 13500 and the right frame edge at
// 13605 is one step further.
void PrintLayoutTest::graphReport_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QList<QPoint>>("someDots"); // dots that must be there, on paper

    QTest::newRow("empty log") << QList<double>{} << 0 << QList<QPoint>{};
    // A single reading draws its dot but no segment; value 25 lands at y 6010.
    QTest::newRow("one reading") << QList<double>{25} << 0
                                 << QList<QPoint>{{3105, 2500 + 15 * 234}};
    QList<double> full;
    for (int i = 0; i < 100; ++i)
        full << (i % 2 ? 75.0 : 0.0);
    // Alternating 0 and 75 over 100 readings: 99 segments, with 0 at y 6205 and 75 at y 5590.
    QTest::newRow("full page") << full << 99
                               << QList<QPoint>{{3105, 6205},
                                                {3210, 2500 + 15 * 206},
                                                {13500, 2500 + 15 * 206}};
    // Beyond 1.14 times the full scale: printed outside the frame, nothing clipped.
    QTest::newRow("outside the frame")
        << QList<double>{500, -500} << 1 << QList<QPoint>{{3105, 2155}, {3210, 10255}};
    QList<double> second;
    for (int i = 1; i <= 103; ++i)
        second << 400;
    // 103 readings leave three on the newest page: two segments, with points 1 and 3 at x 3105 and
    // 3315 and the value 400 at y 2965.
    QTest::newRow("newest page of 3") << second << 2 << QList<QPoint>{{3105, 2965}, {3315, 2965}};
}

void PrintLayoutTest::graphReport()
{
    QFETCH(QList<double>, values);
    QFETCH(int, segments);
    QFETCH(QList<QPoint>, someDots);
    SharedState state = stateWith(values);
    RecordingCanvas canvas;
    QCOMPARE(PrintGraphReport(canvas, state, captions()), ReportOutcome::Printed);
    QVERIFY(canvas.began() && canvas.ended() && !canvas.aborted());
    QCOMPARE(canvas.orientation(), PrintCanvas::Orientation::Landscape);
    QCOMPARE(canvas.pages(), 1);

    const QList<RecordingCanvas::Item> texts = canvas.ofKind(Kind::Text);
    // Title, 17 scale labels, three page numbers and the time stamp, in that order.
    QCOMPARE(texts.size(), 1 + 17 + 3 + 1);
    compareText(texts[0], 5300, 800, QStringLiteral("Vantrel Graph Report"), 24, true);
    for (int k = 0; k < 17; ++k)
        compareText(texts[1 + k], 2500, 2834 + 414 * k, scaleCaptions()[k], 10, false);
    compareText(texts[18], 3105, 10000, "1", 10, false);
    compareText(texts[19], 8230, 10000, "50", 10, false);
    compareText(texts[20], 13470, 10000, "100", 10, false);
    compareText(texts[21], 7000, 1500, "07.03.26 14:05:09", 10, false);

    const QList<RecordingCanvas::Item> lines = canvas.ofKind(Kind::Line);
    // Lines come in fixed groups: 5 frame lines at indices 0 to 4, 100 ticks at 5 to 104, 17 grid
    // lines at 105 to 121, then the segments from 122.
    QCOMPARE(lines.size(), 5 + 100 + 17 + segments);
    // Top, bottom, left and right edges, then a full-width middle line at y 6226.
    const QList<QLine> frame = {{3000, 2500, 13605, 2500},
                                {3000, 9940, 13605, 9940},
                                {3000, 2500, 3000, 9940},
                                {13605, 2500, 13605, 9940},
                                {3000, 6226, 13605, 6226}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(QLine(lines[i].x, lines[i].y, lines[i].x2, lines[i].y2), frame[i]);
        QCOMPARE(lines[i].style, PrintCanvas::LineStyle::Solid);
    }
    // Tick i stands on the bottom edge, 60 twips tall, at x 3000 + 105i, so tick 100 sits under
    // point 100 at 13500.
    for (int i = 1; i <= 100; ++i)
        QCOMPARE(QLine(lines[4 + i].x, lines[4 + i].y, lines[4 + i].x2, lines[4 + i].y2),
                 QLine(3000 + 105 * i, 9880, 3000 + 105 * i, 9940));
    // Grid line i is dotted at y 2500 + 414i; the 17th lies at 9538, above the bottom edge at
    // 9940.
    for (int i = 1; i <= 17; ++i) {
        const RecordingCanvas::Item &grid = lines[104 + i];
        QCOMPARE(QLine(grid.x, grid.y, grid.x2, grid.y2),
                 QLine(3000, 2500 + 414 * i, 13605, 2500 + 414 * i));
        QCOMPARE(grid.style, PrintCanvas::LineStyle::Dotted);
    }
    // Segments are solid, unlike the dotted grid drawn just before them.
    for (int i = 122; i < lines.size(); ++i)
        QCOMPARE(lines[i].style, PrintCanvas::LineStyle::Solid);

    const QList<RecordingCanvas::Item> dots = canvas.ofKind(Kind::Dot);
    // Two dots per segment; without segments only the lone point's dot, if any, is drawn.
    QCOMPARE(dots.size(), segments ? 2 * segments : static_cast<int>(someDots.size()));
    QList<QPoint> dotPlaces;
    for (const RecordingCanvas::Item &dot : dots) {
        QCOMPARE(dot.x2, 30);
        dotPlaces << QPoint(dot.x, dot.y);
    }
    // Only presence is checked, so the order of the dots does not matter here.
    for (const QPoint &p : someDots)
        QVERIFY2(dotPlaces.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    if (segments) {
        // Each segment runs from point i back to point i-1 and its two dots follow it.
        const RecordingCanvas::Item &first = lines[122];
        QCOMPARE(QPoint(first.x2, first.y2), QPoint(dots[1].x, dots[1].y));
        QCOMPARE(QPoint(first.x, first.y), QPoint(dots[0].x, dots[0].y));
    }
    // The shared plot points hold the page as the window plots it.
    if (!values.isEmpty()) {
        QCOMPARE(state.PlotPoints[1].No, state.PageStart);
        QCOMPARE(state.PlotPoints[1].x, 7);
    }
}

void PrintLayoutTest::graphReportNeedsEveryCaption()
{
    SharedState state = stateWith({1, 2});
    GraphCaptions missing = captions();
    // Two page numbers instead of three must fail before anything is begun.
    missing.pageNumbers.removeLast();
    RecordingCanvas canvas;
    QCOMPARE(PrintGraphReport(canvas, state, missing), ReportOutcome::Failed);
    QVERIFY(!canvas.began());

    RecordingCanvas failing;
    failing.failAtOperation = 40; // among the ticks
    QCOMPARE(PrintGraphReport(failing, state, captions()), ReportOutcome::Failed);
    // A failure while drawing drops the document instead of ending it, as in the data report.
    QVERIFY(failing.aborted());
    QVERIFY(!failing.ended());
}

void PrintLayoutTest::dataReportOnQtPdf()
{
    QTemporaryDir dir;
    // QTemporaryDir removes the file and its folder when the test ends.
    const QString path = dir.filePath("data.pdf");
    auto canvas = QPrinterCanvas::forPdfFile(path);
    // 37 readings give two pages, with reading 37 alone on page 2.
    QCOMPARE(PrintDataReport(*canvas, records(37), 37, kDate), ReportOutcome::Printed);
    const PdfText pdf = ReadPdfText(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 2);
    QCOMPARE(qRound(pdf.pages[0].width()), 595); // A4 portrait
    QCOMPARE(qRound(pdf.pages[0].height()), 842);

    // Twips from the printable area's corner: points = margin + twips / 20.
    const double m = QPrinterCanvas::kMarginPoints;
    // One word to look for and the place in twips where it was drawn.
    struct Expected
    {
        int page;
        QString word;
        int x; // twips
        int y;
        double slackX; // a leading blank moves the word right
    };
    // For example the title, drawn at 2200, 400 twips, must be found at m + 110, m + 20 points.
    const QList<Expected> expected = {
        {1, "Vantrel", 2200, 400, 0}, {1, "NO.", 1100, 1200, 0},
        {1, "FUNC", 2100, 1200, 0},   {1, "DATA", 5100, 1200, 0},
        {1, "UNIT", 6600, 1200, 0},   {1, "TIME", 7600, 1200, 0},
        {1, "1", 1100, 1600, 4},      {1, "1.5", 5100, 1600, 0},
        {1, "36", 1100, 15600, 4},    {1, "Page", 11906 / 2 - 2000, 16000, 0},
        {2, "37", 1100, 1600, 4},     {2, "37.5", 5100, 1600, 0},
    };
    for (const Expected &e : expected) {
        const PdfWord w = pdf.find(e.page, e.word);
        // An empty text means the word was not found on that page.
        QVERIFY2(!w.text.isEmpty(), qPrintable(e.word));
        const double x = m + e.x / 20.0;
        const double y = m + e.y / 20.0;
        // x may be up to a point left of the drawn place and up to 1 + slackX points right of it;
        // y must be within 2 points.
        QVERIFY2(
            w.box.left() >= x - 1 && w.box.left() <= x + 1 + e.slackX,
            qPrintable(QStringLiteral("%1 x %2 want %3").arg(e.word).arg(w.box.left()).arg(x)));
        QVERIFY2(qAbs(w.box.top() - y) <= 2,
                 qPrintable(QStringLiteral("%1 y %2 want %3").arg(e.word).arg(w.box.top()).arg(y)));
    }
    QVERIFY(pdf.pageText(2).contains(QStringLiteral("Page 2 (07.03.26)")));
    // The unit sign drawn in each row must come back out of the PDF text.
    QVERIFY(pdf.pageText(1).contains(kCelsius));
}

void PrintLayoutTest::graphReportOnQtPdfIsLandscape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.pdf");
    // Two readings give one segment.
    SharedState state = stateWith({25, 75});
    auto canvas = QPrinterCanvas::forPdfFile(path);
    QCOMPARE(PrintGraphReport(*canvas, state, captions()), ReportOutcome::Printed);
    const PdfText pdf = ReadPdfText(path);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pages.size(), 1);
    QCOMPARE(qRound(pdf.pages[0].width()), 842);
    QCOMPARE(qRound(pdf.pages[0].height()), 595);
    const double m = QPrinterCanvas::kMarginPoints;
    const PdfWord title = pdf.find(1, "Vantrel");
    // The title is drawn at 5300, 800 twips: 265 and 40 points inside the margin.
    QVERIFY(qAbs(title.box.left() - (m + 265)) <= 1);
    QVERIFY(qAbs(title.box.top() - (m + 40)) <= 2);
    const PdfWord top = pdf.find(1, "400");
    // The top scale label at x 2500 twips is 125 points in.
    QVERIFY(qAbs(top.box.left() - (m + 125)) <= 1);
    QVERIFY(qAbs(top.box.top() - (m + 2834 / 20.0)) <= 2);
    // The last page number, not the scale label of the same text.
    PdfWord last;
    // 100 is both a scale label at 125 points and the last page number at 13470 / 20 = 673.5
    // points, so the word furthest right is kept.
    for (const PdfWord &w : pdf.wordsOn(1))
        if (w.text == QLatin1String("100") && w.box.left() > last.box.left()) last = w;
    QVERIFY(qAbs(last.box.left() - (m + 13470 / 20.0)) <= 1);
    QVERIFY(qAbs(last.box.top() - (m + 10000 / 20.0)) <= 2);

    // A dropped document leaves no file behind.
    const QString dropped = dir.filePath("dropped.pdf");
    auto other = QPrinterCanvas::forPdfFile(dropped);
    // A document is begun and drawn on first, so abort has a started file to discard.
    QVERIFY(other->begin(PrintCanvas::Orientation::Portrait));
    QVERIFY(other->drawText(100, 100, "half"));
    other->abort();
    QVERIFY(!QFile::exists(dropped));
}

QTEST_MAIN(PrintLayoutTest)
#include "tst_printlayout.moc"
