// The table's cells: a number drawn from glyphs learnt a character at a time comes out exactly
// as the same number laid out whole, in the table's own font and in others, selected or not.
#include "ui/common/tabularnumbers.h"
#include "ui/common/uifonts.h"
#include "ui/table/readingcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QTableView>
#include <QtMath>
#include <QtTest>

namespace {

const QRect kCell(0, 0, 150, 19);

// The cell as its whole text laid out at once would paint it.
QImage PaintedWhole(const QStyleOptionViewItem &option, const QString &text, bool selected)
{
    QImage image(kCell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (selected) painter.fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    QStaticText layout(text);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), option.font);
    painter.setClipRect(room);
    painter.setFont(option.font);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawStaticText(
        room.left(), room.top() + (room.height() - qCeil(layout.size().height())) / 2, layout);
    return image;
}

class OneCell : public QAbstractListModel
{
public:
    QString text;
    QVariant background;
    int rowCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &, int role) const override
    {
        if (role == Qt::DisplayRole) return text;
        if (role == Qt::BackgroundRole) return background;
        return {};
    }
};

} // namespace

class TestReadingCellDelegate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallFontSubstitutions(); }

    void numberEqualsWholeLayout_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("selected");
        const QList<QPair<const char *, QFont>> fonts{
            {"table", MakeFont({"Arial", 9.75, false})},
            {"bold", MakeFont({"Arial", 12, true})},
            {"sans", MakeFont({"MS Sans Serif", 8.25, false})}};
        for (const auto &[name, font] : fonts)
            for (const bool selected : {false, true})
                QTest::addRow("%s%s", name, selected ? " selected" : "") << font << selected;
    }
    void numberEqualsWholeLayout()
    {
        QFETCH(QFont, font);
        QFETCH(bool, selected);
        QVERIFY2(HasTabularNumbers(font), "the number path is not taken in this font");
        ReadingCellDelegate delegate;
        OneCell model;
        QStyleOptionViewItem option;
        option.rect = kCell;
        option.font = font;
        option.palette = QApplication::palette();
        if (selected) option.state |= QStyle::State_Selected;
        for (const char *text :
             {"1", "17", "49999", "50000", "23.4", "-1999.9", "0.0000", "12:34:56", "13.12.26",
              "23.4/-0.1", "13.12.26\\12:34:56", "OL", "T1/T2", "1 2"}) {
            model.text = QString::fromLatin1(text);
            QImage image(kCell.size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                delegate.paint(&painter, option, model.index(0));
            }
            QVERIFY2(image == PaintedWhole(option, model.text, selected), text);
        }
    }

    // A cell that comes again in its column is copied from a picture of it: the copy must be
    // the very pixels painting it gives, wherever the cell stands, on the view's own background,
    // on a cell background or selected, and a changed text or colour must not reuse it.
    void repeatedCellIsCopiedExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<bool>("selected");
        QTest::newRow("time on the view") << "12:34:56" << QVariant() << false;
        QTest::newRow("unit on the view") << QString::fromUtf8("\u00B0C") << QVariant() << false;
        QTest::newRow("number on a cell background")
            << "17" << QVariant(QBrush(QColor(236, 236, 236))) << false;
        QTest::newRow("function selected") << "T1/T2" << QVariant() << true;
    }
    void repeatedCellIsCopiedExactly()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, background);
        QFETCH(bool, selected);
        QTableView view; // the background under cells without their own
        view.viewport()->setAutoFillBackground(true);
        QPalette palette = view.viewport()->palette();
        palette.setColor(view.viewport()->backgroundRole(), QColor(250, 248, 240));
        view.viewport()->setPalette(palette);
        const QColor ground = palette.color(view.viewport()->backgroundRole());

        ReadingCellDelegate delegate;
        OneCell model;
        model.background = background;
        QStyleOptionViewItem option;
        option.widget = &view;
        option.font = MakeFont({"Arial", 9.75, false});
        option.palette = QApplication::palette();
        if (selected) option.state |= QStyle::State_Selected;
        // The cell in a column of rows, each painted as the view does: on its background.
        const auto painted = [&](const QString &cellText, int row, const QColor &textColour) {
            model.text = cellText;
            option.palette.setColor(QPalette::Text, textColour);
            option.rect = QRect(3, 2 + row * kCell.height(), kCell.width(), kCell.height());
            QImage image(QSize(kCell.width() + 6, kCell.height() * 4 + 4), QImage::Format_RGB32);
            image.fill(ground);
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0));
            return image.copy(option.rect);
        };
        const QImage first = painted(text, 0, Qt::black);
        QVERIFY(first != QImage(first.size(), first.format())); // something was drawn
        for (int row = 1; row < 4; ++row)
            QCOMPARE(painted(text, row, Qt::black), first);
        QVERIFY(delegate.picturesCopied() >= 2);
        // Another colour or text paints anew, and is copied in its turn.
        if (!selected) {
            const QImage blue = painted(text, 2, Qt::blue);
            QVERIFY(blue != first);
            QCOMPARE(painted(text, 3, Qt::blue), blue);
            QCOMPARE(painted(text, 0, Qt::blue), blue);
        }
        const int copied = delegate.picturesCopied();
        const QImage other = painted(text + QLatin1Char('1'), 1, Qt::black);
        QCOMPARE(delegate.picturesCopied(), copied);
        QVERIFY(other != first);
        // On alternating rows the style paints under the cell: nothing is copied there.
        option.features |= QStyleOptionViewItem::Alternate;
        for (int row = 0; row < 3; ++row)
            painted(text, row, Qt::black);
        QCOMPARE(delegate.picturesCopied(), copied);
    }
};

QTEST_MAIN(TestReadingCellDelegate)
#include "tst_readingcelldelegate.moc"
