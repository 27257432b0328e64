// The run view window on screen: both traces in their colours with an OL reading left open,
// live readings taken in at once but drawn at most once a refresh and only while it can be
// seen, the user's zoom, pan and selection by mouse and keys, and the pictures and the printed
// sheet with their heading.
#include "core/receivecycle.h"
#include "core/runfigure.h"
#include "core/runviewtexts.h"
#include "core/sharedstate.h"
#include "paintcounter.h"
#include "print/recordingcanvas.h"
#include "print/runviewreport.h"
#include "testdata.h"
#include "ui/common/uifonts.h"
#include "ui/runview/runpainter.h"
#include "ui/runview/runpicture.h"
#include "ui/runview/runplotview.h"
#include "ui/runview/runviewwindow.h"

#include <QImage>
#include <QTest>
#include <QToolButton>

namespace {

const QDateTime kAt(QDate(2026, 12, 13), QTime(17, 4, 15), Qt::OffsetFromUTC, 3600);

// `count` readings a second apart: main 10 + i, second 5 + i/2; the main display OL at `ol`.
void Receive(SharedState &state, int count, int ol = -1)
{
    for (int i = 0; i < count; ++i) {
        const int n = state.DataCount;
        FrameFields f = Reading(10 + n, 5 + n / 2.0);
        f.main.overload = n == ol;
        ReceiveFrame(state, Frame(f), kAt.addSecs(n), QLocale::c());
    }
}

bool HasColour(const QImage &image, int x, int top, int bottom, const QColor &colour)
{
    for (int y = top; y <= bottom; ++y)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
}

void Show(QWidget &window)
{
    window.resize(RunViewWindow::kDefaultSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class RunViewWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }
    void drawsBothTracesWithGapsLeftOpen();
    void drawsLiveReadingsOncePerRefreshAndOnlyWhenSeen();
    void zoomPanAndSelectByMouseAndKeys();
    void picturesAndSheetCarryTheHeading();
};

void RunViewWindowTest::drawsBothTracesWithGapsLeftOpen()
{
    SharedState state;
    ResetToStartupDefaults(state);
    Receive(state, 20, 10);
    RunViewWindow window(state);
    Show(window);
    RunPlotView &plot = *window.plot();
    const QImage image = plot.grab().toImage();
    const QRect r = plot.plotRect();
    const RunViewModel &model = window.model();
    const auto columnOf = [&](int i) {
        return int(PlotX(model.range(), r, double(model.series().x(i))));
    };
    // Both traces at their readings; between the readings either side of the OL one, no main
    // trace, while the second trace runs on.
    for (const int i : {0, 9, 11, 19})
        QVERIFY2(HasColour(image, std::min(columnOf(i), r.right() - 1), r.top(), r.bottom(),
                           kMainTraceColour),
                 qPrintable(QStringLiteral("reading %1").arg(i)));
    for (int x = columnOf(9) + 1; x < columnOf(11); ++x) {
        QVERIFY2(!HasColour(image, x, r.top(), r.bottom(), kMainTraceColour),
                 qPrintable(QStringLiteral("main trace across the OL at x %1").arg(x)));
        QVERIFY(HasColour(image, x, r.top(), r.bottom(), kSecondTraceColour));
    }
    // The legend says what each trace is and what was left out.
    QCOMPARE(LegendText(RunTrace::Main, model.shownMarks(), model.statistics().traces[0]),
             QStringLiteral("T1 (1 OL left out)"));
    QCOMPARE(model.statistics().traces[0].count, 19);
    QCOMPARE(model.statistics().traces[1].count, 20);
}

void RunViewWindowTest::drawsLiveReadingsOncePerRefreshAndOnlyWhenSeen()
{
    SharedState state;
    ResetToStartupDefaults(state);
    Receive(state, 10);
    RunViewWindow window(state);
    Show(window);
    PaintCounter paints(window.plot());
    const int before = paints.count();
    // A burst of readings is taken in at once and drawn with one refresh.
    for (int i = 0; i < 50; ++i) {
        Receive(state, 1);
        window.readingsAppended();
    }
    QCOMPARE(window.model().log().size(), 60);
    QVERIFY(window.refreshPending());
    QTRY_COMPARE_WITH_TIMEOUT(window.model().statistics().traces[0].count, 60, 5000);
    // A paint a reading would be fifty.
    QVERIFY(paints.count() - before <= 5);

    // Hidden, nothing is drawn; shown again, the view is brought up to the log.
    window.hide();
    const int hidden = paints.count();
    Receive(state, 5);
    window.readingsAppended();
    QVERIFY(!window.refreshPending());
    QCOMPARE(paints.count(), hidden);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.model().statistics().traces[0].count, 65);

    // A log cleared is taken afresh.
    state.clearLog();
    window.logReset();
    QCOMPARE(window.model().series().size(), 0);
}

void RunViewWindowTest::zoomPanAndSelectByMouseAndKeys()
{
    SharedState state;
    ResetToStartupDefaults(state);
    Receive(state, 600); // ten minutes
    RunViewWindow window(state);
    Show(window);
    RunPlotView &plot = *window.plot();
    RunViewModel &model = window.model();
    const QRect r = plot.plotRect();
    const double whole = model.range().width();
    auto *follow = window.findChild<QToolButton *>(QStringLiteral("followButton"));
    QVERIFY(follow && follow->isChecked());

    // The wheel zooms about the pointer and stops following.
    const QPoint at(r.left() + r.width() / 4, r.center().y());
    const double under = RunXAt(model.range(), r, at.x());
    QWheelEvent wheel(at, plot.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&plot, &wheel);
    QCOMPARE(model.range().width(), whole * 0.8);
    QVERIFY(std::abs(RunXAt(model.range(), r, at.x()) - under) < 1);
    QVERIFY(!follow->isChecked());

    // Keys: whole run, zoom, pan, follow the newest with the width shown.
    QTest::keyClick(&plot, Qt::Key_Home);
    QCOMPARE(model.range().width(), whole);
    QVERIFY(follow->isChecked());
    QTest::keyClick(&plot, Qt::Key_Plus);
    QCOMPARE(model.range().width(), whole / 2);
    const double x0 = model.range().x0;
    QTest::keyClick(&plot, Qt::Key_Right);
    QCOMPARE(model.range().x0, x0 + whole / 8);
    QTest::keyClick(&plot, Qt::Key_End);
    QCOMPARE(model.range().x1, double(model.series().x(599)));
    QCOMPARE(model.range().follow, RunRange::Follow::Newest);

    // A drag zooms to its stretch; with Shift it selects one for the statistics; a click
    // clears the selection.
    QTest::keyClick(&plot, Qt::Key_Home);
    const QPoint a(r.left() + 100, r.top() + 20), b(r.left() + 200, r.bottom() - 20);
    const double xa = RunXAt(model.range(), r, a.x()), xb = RunXAt(model.range(), r, b.x());
    QTest::mousePress(&plot, Qt::LeftButton, Qt::ShiftModifier, a);
    QTest::mouseMove(&plot, b);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::ShiftModifier, b);
    QVERIFY(model.selection());
    QVERIFY(model.statistics().selected);
    QCOMPARE(model.statistics().from, xa);
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, a);
    QVERIFY(!model.selection());
    QTest::mousePress(&plot, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(&plot, b);
    QTest::mouseRelease(&plot, Qt::LeftButton, Qt::NoModifier, b);
    QCOMPARE(model.range().x0, xa);
    QCOMPARE(model.range().x1, xb);
    QVERIFY(!model.range().valuesAuto);
}

void RunViewWindowTest::picturesAndSheetCarryTheHeading()
{
    SharedState state;
    ResetToStartupDefaults(state);
    Receive(state, 120, 7);
    RunViewWindow window(state);
    Show(window);
    const RunViewModel &model = window.model();
    const QString subtitle = RunSubtitle(model, QLocale());
    QVERIFY(subtitle.startsWith(QStringLiteral("TYPE K \u00b7 \u2103 \u00b7 ")));
    QVERIFY(subtitle.contains(QStringLiteral("(1 min 59 s)")));

    const QSize size = window.plot()->size();
    QImage png;
    QVERIFY(png.loadFromData(RunViewPng(model, size, window.plot()->font()), "PNG"));
    QCOMPARE(png.size(), size);
    // The picture is the window's drawing without the pointer.
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
             window.plot()->grab().toImage().convertToFormat(QImage::Format_RGB32));

    const QString svg = QString::fromUtf8(RunViewSvg(model, size, window.plot()->font()));
    for (const QString &text : {RunTitle(model), QStringLiteral("TYPE K"),
                                QStringLiteral("T1 (1 OL left out)"), QStringLiteral("std. dev.")})
        QVERIFY2(svg.contains(text.toHtmlEscaped()), qPrintable(text));

    RecordingCanvas sheet;
    QCOMPARE(PrintRunView(sheet, model), ReportOutcome::Printed);
    QCOMPARE(sheet.orientation(), PrintCanvas::Orientation::Landscape);
    QCOMPARE(sheet.pages(), 1);
    QStringList texts;
    for (const RecordingCanvas::Item &item : sheet.ofKind(RecordingCanvas::Kind::Text))
        texts.append(item.text);
    QVERIFY(texts.contains(RunTitle(model)));
    QVERIFY(texts.contains(subtitle));
    QVERIFY(texts.contains(QStringLiteral("T1 (1 OL left out)")));
    // Both traces in their colours, inside the plot.
    int main = 0, second = 0;
    for (const RecordingCanvas::Item &line : sheet.ofKind(RecordingCanvas::Kind::Line)) {
        if (line.colour == kMainTraceColour.rgb()) ++main;
        if (line.colour == kSecondTraceColour.rgb()) ++second;
    }
    QVERIFY(main > 100);
    QVERIFY(second > 100);
    // A printer that fails drops the sheet.
    RecordingCanvas failing;
    failing.failAtOperation = 30;
    QCOMPARE(PrintRunView(failing, model), ReportOutcome::Failed);
    QVERIFY(failing.aborted());
}

QTEST_MAIN(RunViewWindowTest)
#include "tst_runviewwindow.moc"
