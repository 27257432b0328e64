// The data table window: layout, tool bar, the table's rows and headings, reset, and the clock.
#include "core/clock.h"
#include "core/meterframe.h"
#include "core/texts.h"
#include "ui/common/uifonts.h"
#include "ui/table/dataform.h"
#include "ui/table/readingtablemodel.h"
#include "ui/table/steadyscrollbar.h"

#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Drives a DataForm on a FixedClock and checks it through its model, child widgets found by object
// name, and grabbed images. The ReadingTableModel keeps a grid whose row 0 holds the headings and
// whose last row stays empty. The table view shows the headings as its header and grid row r as
// its row r - 1. Readings enter through addReading, newest first; ResetTable clears them, and
// clockTick or the one-second timer refreshes the clock label. Pixel tests compare what the window
// system shows with a fresh grab, so painting only the changed parts must match a whole repaint.
// kHeadings is the heading row every test expects in grid row 0.
const QStringList kHeadings = {"NO.", "FUNC", "DATA", "UNIT", "TIME"};
const QDateTime kStart(QDate(2026, 3, 14), QTime(9, 26, 53));

// What the receive cycle writes for reading number i.
QStringList ReadingCells(int i)
{
    // Varies each column with i so rows can be told apart: reading 3 gives "3", "K", "3.5/-3", an
    // empty unit because 3 % 3 == 0, and the start time plus 3 s; reading 4 gives "4", "J",
    // "4.5/-4" and the unit text.
    return {QString::number(i), i % 2 ? "K" : "J", QString::number(i) + ".5/" + QString::number(-i),
            i % 3 ? QString::fromUtf8("\u00B0C") : QString(), RecordTimeText(kStart.addSecs(i))};
}

// Copies the strings into a TableRow of TableColumnCount cells; QStringList::value gives an empty
// string past the list's end, so a short list such as the three cells in cellsPaintTheirText
// leaves the other cells blank.
TableRow Row(const QStringList &cells)
{
    TableRow row;
    for (int col = 0; col < TableColumnCount; ++col)
        row[std::size_t(col)] = cells.value(col);
    return row;
}

// Reading i as the receive cycle hands it to the window.
void AddReading(DataForm &form, int i)
{
    form.addReading(i, Row(ReadingCells(i)));
}

// Reads one grid row through gridText for as many columns as the grid reports, so the headings row
// and reading rows compare the same way.
QStringList GridRow(const ReadingTableModel &model, int row)
{
    QStringList cells;
    for (int col = 0; col < model.gridColumnCount(); ++col)
        cells << model.gridText(row, col);
    return cells;
}

// The grid's trailing row, present even before any reading arrives.
const QStringList kEmptyRow = {"", "", "", "", ""};

} // namespace

class TestDataForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }

    // A fresh form with no readings: only the headings row and the empty row, a count of 0, and
    // labels and fonts as set at construction.
    void initialState()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        ReadingTableModel *model = form.model();
        QCOMPARE(form.objectName(), QString("DataForm"));
        QCOMPARE(model->gridRowCount(), 2);
        QCOMPARE(model->gridColumnCount(), 5);
        QCOMPARE(GridRow(*model, 0), kHeadings);
        QCOMPARE(GridRow(*model, 1), kEmptyRow);
        // The view shows the same model the form hands out, so row checks on one hold for the
        // other.
        QCOMPARE(form.table()->model(), model);
        QCOMPARE(form.countLabel()->text(), QString("0"));
        QCOMPARE(form.findChild<QLabel *>("Label3")->text(), QString("DataNo."));
        QCOMPARE(form.findChild<QLabel *>("Label2")->text(), QString("MAX:  50000"));
        // The label is filled at construction from the clock, before any tick happens.
        QCOMPARE(form.clockLabel()->text(),
                 DateTimeText(kStart) + " " + LongTimeText(kStart.time()));
        QVERIFY(form.clockLabel()->alignment() & Qt::AlignHCenter);
        for (const char *name : {"Label1", "Label2", "Label3", "Label4"}) {
            const QLabel *label = form.findChild<QLabel *>(name);
            QVERIFY2(label, name);
            QCOMPARE(label->font().pointSizeF(), 12.0);
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QVERIFY(!label->autoFillBackground());
        }
        const QFont tableFont = form.table()->font();
        QCOMPARE(tableFont.pointSizeF(), 9.75);
        QVERIFY(!tableFont.bold());
        QVERIFY(form.table()->verticalHeader()->isHidden());
    }

    // Each row names a child by object name and the exact geometry it must have when the form sits
    // in a 950 by 678 parent; the form itself is named DataForm.
    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("form") << "DataForm" << QRect(500, 40, 438, 600);
        QTest::newRow("Toolbar1") << "Toolbar1" << QRect(16, 32, 94, 26);
        QTest::newRow("MSFlexGrid1") << "MSFlexGrid1" << QRect(16, 64, 401, 505);
        QTest::newRow("Label3") << "Label3" << QRect(128, 40, 65, 25);
        QTest::newRow("Label4") << "Label4" << QRect(208, 40, 97, 25);
        QTest::newRow("Label2") << "Label2" << QRect(312, 40, 105, 25);
        QTest::newRow("Label1 moved down") << "Label1" << QRect(240, 581, 201, 25);
    }

    void geometry()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        FixedClock clock(kStart);
        QWidget main;
        main.resize(950, 678);
        auto *form = new DataForm(clock, &main);
        // findChild searches only children, never the object itself, so the DataForm row takes the
        // form directly.
        const QWidget *widget = name == "DataForm" ? form : form->findChild<QWidget *>(name);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), rect);
    }

    // The bar's buttons, left to right, must match toolbarButtons in order, each fully inside the
    // bar with its own 16 by 16 picture, and each click must emit toolbarButtonClicked with the
    // button's key property.
    void toolbar()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QWidget *bar = form.findChild<QWidget *>("Toolbar1");
        QVERIFY(bar);
        QList<QToolButton *> buttons = bar->findChildren<QToolButton *>();
        // findChildren gives no screen order, so the buttons are sorted by x before the
        // comparison.
        std::sort(buttons.begin(), buttons.end(),
                  [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        QCOMPARE(buttons, form.toolbarButtons());

        QStringList keys;
        QList<QImage> images;
        for (QToolButton *button : buttons) {
            keys << button->property("key").toString();
            // The whole button is visible inside the bar: none is pushed out of sight.
            QVERIFY(button->isVisible());
            QVERIFY(bar->rect().contains(button->geometry()));
            const QImage image = button->icon().pixmap(16, 16).toImage();
            QCOMPARE(image.size(), QSize(16, 16));
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 0;
            // More than 40 of the 256 pixels must be non-transparent, so a blank or nearly blank
            // icon fails, reported by its key.
            QVERIFY2(opaque > 40, qPrintable(keys.last()));
            QVERIFY2(!images.contains(image), "each command has its own picture");
            images << image;
        }
        QCOMPARE(keys, QStringList({"new", "save", "to_xls", "print"}));

        QSignalSpy clicked(&form, &DataForm::toolbarButtonClicked);
        QVERIFY(clicked.isValid());
        for (QToolButton *button : buttons)
            QTest::mouseClick(button, Qt::LeftButton);
        // Clicks follow the sorted order, so signal i carries the key of button i.
        QCOMPARE(clicked.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(clicked.at(i).at(0).toString(), keys.at(i));
    }

    void newestFirst_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("seven") << 7;
        QTest::newRow("thousand") << 1000;
    }

    // Adds readings 1 to n and checks their order. With n = 7 the grid has 9 rows: headings,
    // readings 7 down to 1 in rows 1 to 7, and the empty row 8; the view has 8 rows because the
    // headings become its header.
    void newestFirst()
    {
        QFETCH(int, n);
        FixedClock clock(kStart);
        DataForm form(clock);
        ReadingTableModel &model = *form.model();
        const QAbstractItemModel *shown = form.table()->model();
        // The spies record how the model announces growth; they are checked after the loop.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        for (int i = 1; i <= n; ++i)
            AddReading(form, i);

        QCOMPARE(form.countLabel()->text(), QString::number(n));
        QCOMPARE(model.gridRowCount(), n + 2);
        QCOMPARE(shown->rowCount(), n + 1);
        QCOMPARE(GridRow(model, 0), kHeadings);
        QCOMPARE(GridRow(model, 1), ReadingCells(n));
        QCOMPARE(GridRow(model, n), ReadingCells(1));
        QCOMPARE(GridRow(model, n + 1), kEmptyRow);
        // Grid row r holds reading n + 1 - r: row 1 holds n, row n holds 1.
        for (int row = 1; row <= n; ++row)
            QCOMPARE(GridRow(model, row), ReadingCells(n + 1 - row));

        // The view reads the same cells: headings as its header, grid row r as its row r - 1.
        for (int col = 0; col < 5; ++col)
            QCOMPARE(shown->headerData(col, Qt::Horizontal).toString(), kHeadings.at(col));
        // The view has n + 1 rows, so its rows 0 to n cover grid rows 1 to n + 1, including the
        // trailing empty row.
        for (int row = 1; row <= n + 1; ++row)
            for (int col = 0; col < 5; ++col)
                QCOMPARE(shown->index(row - 1, col).data().toString(), model.gridText(row, col));

        // Each reading is one insertion of one row at the top, never a rebuild of the table.
        QCOMPARE(inserted.size(), n);
        for (const QList<QVariant> &args : inserted) {
            // rowsInserted passes parent, first and last; first and last both 0 means exactly one
            // row, inserted at the view's top.
            QCOMPARE(args.at(1).toInt(), 0);
            QCOMPARE(args.at(2).toInt(), 0);
        }
        // A model reset would make the view rebuild everything, so none may happen.
        QCOMPARE(reset.size(), 0);
    }

    // A newer reading with blank cells must not change the older row, gridText must give an empty
    // string outside the grid, and no view cell may be editable.
    void cellsOutsideTheGrid()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        ReadingTableModel &model = *form.model();
        AddReading(form, 1);
        form.addReading(2, Row({"2", "", "", "K", ""}));
        QCOMPARE(GridRow(model, 1), QStringList({"2", "", "", "K", ""}));
        QCOMPARE(GridRow(model, 2), ReadingCells(1));
        QCOMPARE(GridRow(model, 3), kEmptyRow);
        // Row 4 is one past the trailing empty row at 3; negative or too-large rows and columns
        // also yield an empty string.
        QCOMPARE(model.gridText(4, 0), QString());
        QCOMPARE(model.gridText(-1, 0), QString());
        QCOMPARE(model.gridText(1, 5), QString());
        QCOMPARE(model.gridText(1, -1), QString());
        // rowCount is the view's count, 3, which is one less than the grid's 4.
        for (int row = 0; row < model.rowCount(); ++row)
            for (int col = 0; col < 5; ++col)
                QVERIFY(!(model.flags(model.index(row, col)) & Qt::ItemIsEditable));
    }

    // After 1000 readings, ResetTable must restore headings plus one empty row while keeping the
    // count label, the clock text and the column widths.
    void resetTable()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        ReadingTableModel &model = *form.model();
        QHeaderView *header = form.table()->horizontalHeader();
        // The widths are taken before any reading, so the comparison after the reset also covers
        // everything the readings could have changed.
        QList<int> widths;
        for (int col = 0; col < 5; ++col)
            widths << header->sectionSize(col);
        for (int i = 1; i <= 1000; ++i)
            AddReading(form, i);
        const QString clockText = form.clockLabel()->text();

        form.ResetTable();

        QCOMPARE(model.gridRowCount(), 2);
        QCOMPARE(model.gridColumnCount(), 5);
        QCOMPARE(form.table()->model()->rowCount(), 1);
        QCOMPARE(form.table()->model()->columnCount(), 5);
        QCOMPARE(GridRow(model, 0), kHeadings);
        QCOMPARE(GridRow(model, 1), kEmptyRow);
        for (int col = 0; col < 5; ++col)
            QCOMPARE(form.table()->model()->headerData(col, Qt::Horizontal).toString(),
                     kHeadings.at(col));
        // The count label still shows 1000: emptying the table leaves the shown reading count
        // alone.
        QCOMPARE(form.countLabel()->text(), QString("1000"));
        QCOMPARE(form.clockLabel()->text(), clockText);
        QList<int> widthsAfter;
        for (int col = 0; col < 5; ++col)
            widthsAfter << header->sectionSize(col);
        QCOMPARE(widthsAfter, widths);

        // The table fills again from the top, as after start-up; a reset of an empty table
        // leaves it as it is.
        AddReading(form, 1);
        QCOMPARE(model.gridRowCount(), 3);
        QCOMPARE(GridRow(model, 1), ReadingCells(1));
        QCOMPARE(GridRow(model, 2), kEmptyRow);
        form.ResetTable();
        form.ResetTable();
        QCOMPARE(model.gridRowCount(), 2);
        QCOMPARE(GridRow(model, 0), kHeadings);
        QCOMPARE(GridRow(model, 1), kEmptyRow);
    }

    // The unit signs are measured only after the first frame, which must not move a column:
    // the heading UNIT is the wider text in the faces the program ships with.
    void unitSignsLeaveTheFirstFrameWidths()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        QHeaderView *header = form.table()->horizontalHeader();
        QList<int> first;
        for (int col = 0; col < 5; ++col)
            first << header->sectionSize(col);
        // Showing the form and running the pending events lets any measuring done after the first
        // frame happen before the widths are read again.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        QList<int> measured;
        for (int col = 0; col < 5; ++col)
            measured << header->sectionSize(col);
        QCOMPARE(measured, first);
        const QFontMetrics metrics(form.table()->font());
        // Each unit sign must be narrower than the UNIT column, so it fits without widening the
        // column.
        for (const QString &sign : {QString(QChar(0x2103)), QString(QChar(0x2109))})
            QVERIFY(metrics.horizontalAdvance(sign) < header->sectionSize(3));
    }

    void columnsFitBesideScrollBar_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
    }

    // Every realistic cell text is shown whole, never elided, in the user's locale.
    void columnsFitBesideScrollBar()
    {
        QFETCH(QString, locale);
        // The scope guard restores the saved default locale even when a QCOMPARE returns early, so
        // later tests do not run in this row's locale.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });

        FixedClock clock(kStart);
        DataForm form(clock);
        ReadingTableModel &model = *form.model();
        // A negative value with four integer digits and a tenth on both sides of the slash gives
        // the widest reading text tried, beside the overload text.
        const QString extreme = FormatTenths(-6553.5);
        const QStringList units = {QString(QChar(0x2103)), QString(QChar(0x2109)), "K"};
        QList<QStringList> columns(5);
        columns[0] << "49999"
                   << "50000";
        // One text for each type code from 1 to 7.
        for (int code = 1; code <= 7; ++code)
            columns[1] << TypeTextForCode(code);
        columns[2] << extreme + "/" + extreme << "OL/OL";
        columns[3] << units;
        // Every month at a time after noon and one before, 24 time texts in all.
        for (int month = 1; month <= 12; ++month)
            columns[4] << RecordTimeText(QDateTime(QDate(2026, month, 28), QTime(22, 58, 58)))
                       << RecordTimeText(QDateTime(QDate(2026, month, 28), QTime(10, 58, 58)));
        const int rows = 300;
        // Each column cycles through its own list by i % size, so lists of different lengths mix,
        // and 300 rows are enough to need a vertical scroll bar.
        for (int i = 0; i < rows; ++i) {
            QStringList cells;
            for (int col = 0; col < 5; ++col)
                cells << columns[col].at(i % columns[col].size());
            form.addReading(i + 1, Row(cells));
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTableView *grid = form.table();
        // The bar appears only after layout, so QTRY waits for it; the widths must then fit in the
        // room left beside it.
        QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
        // These locales fit beside the scroll bar: nothing to scroll sideways, so column 0
        // always stays in view.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);

        // What the view draws: the cell's rectangle less the style's text margins, the text
        // elided to that width.
        const QFontMetrics metrics(grid->font());
        // The text room is the cell less PM_FocusFrameHMargin + 1 on each side, the same margin
        // PaintedWhole uses in the delegate test.
        const int margin =
            grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (int col = 0; col < 5; ++col) {
            for (int row = 0; row < columns[col].size(); ++row) {
                // View row 0 is the newest reading; any size consecutive rows cover every value of
                // i % size, so the first size rows show every text in the column.
                const QModelIndex cell = model.index(row, col);
                const QString text = cell.data().toString();
                const int room = grid->visualRect(cell).adjusted(margin, 0, -margin, 0).width();
                QCOMPARE(metrics.elidedText(text, Qt::ElideRight, room), text);
            }
            const QHeaderView *header = grid->horizontalHeader();
            // Headings get the section width less the header margin on both sides, and must not be
            // elided either.
            const int headerMargin =
                grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            QCOMPARE(metrics.elidedText(kHeadings.at(col), Qt::ElideRight,
                                        header->sectionSize(col) - 2 * headerMargin),
                     kHeadings.at(col));
        }

        // Column 0 is drawn in the heading style, the reading columns are not.
        const QModelIndex number = model.index(0, 0);
        // Column 0 must give a brush whose colour differs from the view's base colour.
        QVERIFY(number.data(Qt::BackgroundRole).canConvert<QBrush>());
        QVERIFY(number.data(Qt::BackgroundRole).value<QBrush>().color() !=
                grid->palette().color(QPalette::Base));
        // A reading column has no BackgroundRole data, so the view paints its normal background
        // there.
        QVERIFY(!model.index(0, 1).data(Qt::BackgroundRole).isValid());
    }

    // Cells show their own text where the view puts them, also after rows shift down.
    void cellsPaintTheirText()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        QTableView *grid = form.table();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Counts dark pixels, gray below 100, in a fresh viewport grab inside the cell shrunk by 2
        // px on each side, so grid lines at the cell's edges are not counted.
        auto inkIn = [grid](int row, int col) {
            const QImage image = grid->viewport()->grab().toImage();
            const QRect cell =
                grid->visualRect(grid->model()->index(row, col)).adjusted(2, 2, -2, -2);
            int ink = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
            return ink;
        };
        // Only three cells are given; Row leaves UNIT and TIME empty.
        form.addReading(1, Row({"1", "", "25.3/24.8"}));
        const int wide = inkIn(0, 2);
        QVERIFY(wide > 10);
        QCOMPARE(inkIn(0, 1), 0); // an empty cell stays empty
        form.addReading(2, Row({"2", "", ".5/.0"}));
        QCOMPARE(inkIn(1, 2), wide); // the old row moved down whole
        // The new top row's shorter text leaves some ink, but less than the wider text.
        QVERIFY(inkIn(0, 2) > 0 && inkIn(0, 2) < wide);
        QCOMPARE(inkIn(2, 2), 0); // the trailing empty row
    }

    // Rows on screen are moved rather than painted again when readings arrive at the top: what
    // the screen shows must stay what a fresh paint of the table shows, whatever happened.
    void screenMatchesFreshPaint_data()
    {
        QTest::addColumn<int>("before");   // readings before the checked steps
        QTest::addColumn<int>("batch");    // readings added between two paints
        QTest::addColumn<int>("scrollTo"); // first row scrolled to before the steps
        QTest::addColumn<int>("select");   // row selected before the steps, -1 for none
        QTest::addColumn<bool>("reset");   // the table reset after the first step
        QTest::newRow("one at a time") << 0 << 1 << 0 << -1 << false;
        QTest::newRow("several between paints") << 5 << 3 << 0 << -1 << false;
        QTest::newRow("more than fit at once") << 0 << 40 << 0 << -1 << false;
        QTest::newRow("scrolled away") << 60 << 1 << 7 << -1 << false;
        QTest::newRow("a row selected") << 10 << 1 << 0 << 3 << false;
        QTest::newRow("after a reset") << 30 << 2 << 0 << -1 << true;
        QTest::newRow("scroll bar comes") << 10 << 1 << 0 << -1 << false;
    }

    // Adds readings in batches over 24 steps and, after each step, waits up to 10 s until the
    // window system's image of the table equals a fresh grab. With a batch of 40 that makes 960
    // readings; the scroll bar row grows the table from 10 to 34 readings.
    void screenMatchesFreshPaint()
    {
        QFETCH(int, before);
        QFETCH(int, batch);
        QFETCH(int, scrollTo);
        QFETCH(int, select);
        QFETCH(bool, reset);
        FixedClock clock(kStart);
        DataForm form(clock);
        QTableView *grid = form.table();
        int count = 0;
        for (; count < before; ++count)
            AddReading(form, count + 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Scrolling and selection are applied after the window is shown, so they act on a laid-out
        // view.
        if (scrollTo > 0) grid->verticalScrollBar()->setValue(scrollTo);
        if (select >= 0) grid->selectRow(select);

        // The rows and the scroll bar beside them.
        const auto onScreen = [&] {
            // The grid's place inside the form's window, so the grab covers the rows and the
            // scroll bar, not the labels or the tool bar.
            const QRect place(grid->mapTo(&form, QPoint()), grid->size());
            return form.screen()
                ->grabWindow(form.winId(), place.x(), place.y(), place.width(), place.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto fresh = [&] {
            // grab renders the widget again into an image, which is the reference the screen must
            // match.
            return grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto barState = [&] {
            const QScrollBar *bar = grid->verticalScrollBar();
            return QList<int>{bar->minimum(), bar->maximum(), bar->pageStep(), bar->value(),
                              int(bar->isVisible())};
        };
        // The screen must already match before any readings are added.
        QTRY_COMPARE(onScreen(), fresh());
        for (int step = 0; step < 24; ++step) {
            for (int i = 0; i < batch; ++i)
                AddReading(form, ++count);
            QTRY_COMPARE_WITH_TIMEOUT(onScreen(), fresh(), 10000);
            // The scroll bar as the view left it must be the one a full layout makes.
            const QList<int> kept = barState();
            // doItemsLayout lays everything out again; any change in range, page step, value or
            // visibility means the step-by-step update left the bar differing from a full layout.
            grid->doItemsLayout();
            QCOMPARE(barState(), kept);
            if (reset && step == 0) {
                // Resets only once, after the first batch; the later steps fill the emptied table.
                form.ResetTable();
                QTRY_COMPARE_WITH_TIMEOUT(onScreen(), fresh(), 10000);
            }
        }
        // Rows added at the top must not move the view: it stays at the row scrolled to, or at the
        // top.
        QCOMPARE(grid->verticalScrollBar()->value(), scrollTo > 0 ? scrollTo : 0);
    }

    // The table's scroll bar paints itself in bands; it must look as the plain one does.
    void scrollBarLooksAsThePlainOne_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no range") << 0 << 0 << true;
        QTest::newRow("at the top") << 40 << 0 << true;
        QTest::newRow("in the middle") << 400 << 200 << true;
        QTest::newRow("at the end, long log") << 50000 << 50000 << true;
        QTest::newRow("disabled") << 400 << 100 << false;
    }
    void scrollBarLooksAsThePlainOne()
    {
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        SteadyScrollBar steady(Qt::Vertical);
        QScrollBar plain(Qt::Vertical);
        // Both bars get the same size, range, page step, value and enabled state in the same
        // order, so only their class differs.
        for (QScrollBar *bar : {static_cast<QScrollBar *>(&steady), &plain}) {
            bar->resize(17, 470);
            bar->setRange(0, maximum);
            bar->setPageStep(26);
            bar->setValue(value);
            bar->setEnabled(enabled);
        }
        // Offscreen grabs paint each bar whole, and the two images must be identical pixel for
        // pixel.
        QCOMPARE(steady.grab().toImage(), plain.grab().toImage());
    }

    // A growing range shortens the slider a little at a time; only the strip around its moving
    // end is painted again, and the screen must still show what a whole paint shows.
    void scrollBarShorteningByStripsMatchesWholePaint_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("value");
        QTest::newRow("vertical, at the top") << Qt::Vertical << 0;
        QTest::newRow("vertical, in the middle") << Qt::Vertical << 30;
        QTest::newRow("horizontal, at the start") << Qt::Horizontal << 0;
    }
    void scrollBarShorteningByStripsMatchesWholePaint()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, value);
        SteadyScrollBar bar(orientation);
        bar.resize(orientation == Qt::Vertical ? QSize(17, 470) : QSize(470, 17));
        bar.setPageStep(26);
        bar.setRange(0, 40);
        bar.setValue(value);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const auto onScreen = [&] {
            return bar.screen()
                ->grabWindow(bar.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto whole = [&] {
            return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Starts from a screen that already shows the whole paint.
        QTRY_COMPARE(onScreen(), whole());
        // The range grows by 1 from 41 to 200, then by 37 (237, 274, up to 681), so both small and
        // large shortenings are checked.
        for (int maximum = 41; maximum < 700; maximum += maximum < 200 ? 1 : 37) {
            bar.setRange(0, maximum);
            // Delivers the pending paint requests now, so the screen grab below sees the repaint
            // without waiting.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            // There is no QTRY here: after the flush, the screen must already match.
            QCOMPARE(onScreen(), whole());
        }
    }

    void clockTicks()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        QCOMPARE(form.clockLabel()->text(),
                 DateTimeText(kStart) + " " + LongTimeText(kStart.time()));
        // Steps of 1 s, 1 s, 59 s and 15 h, 54061 s in all; starting at 09:26:53 this ends at
        // 00:27:54, so the last tick crosses midnight.
        for (int seconds : {1, 1, 59, 3600 * 15}) {
            clock.advanceSeconds(seconds);
            form.clockTick();
            // After a tick, the label is DateTimeText of the clock's time alone.
            QCOMPARE(form.clockLabel()->text(), DateTimeText(clock.now()));
        }
        // The final text must hold the clock's long time and short date, which is the date after
        // midnight.
        QVERIFY(form.clockLabel()->text().contains(LongTimeText(clock.now().time())));
        QVERIFY(form.clockLabel()->text().contains(ShortDateText(clock.now().date())));
    }

    void realTimerTicks()
    {
        FixedClock clock(kStart);
        DataForm form(clock);
        QCOMPARE(form.clockTimer()->objectName(), QString("Timer1"));
        // The timer fires every 1000 ms and is already running after construction.
        QCOMPARE(form.clockTimer()->interval(), 1000);
        QVERIFY(form.clockTimer()->isActive());
        // No meter, no readings: the clock still moves on its own.
        clock.advanceSeconds(2);
        // FixedClock only moves when told to, so the label changes only because the timer read the
        // clock again; up to 15 s are allowed.
        QTRY_COMPARE_WITH_TIMEOUT(form.clockLabel()->text(), DateTimeText(clock.now()), 15000);
        clock.advanceSeconds(2);
        QTRY_COMPARE_WITH_TIMEOUT(form.clockLabel()->text(), DateTimeText(clock.now()), 15000);
        // Ticks add no rows: the grid still holds only the headings and the empty row.
        QCOMPARE(form.model()->gridRowCount(), 2);
    }
};

QTEST_MAIN(TestDataForm)
#include "tst_dataform.moc"
