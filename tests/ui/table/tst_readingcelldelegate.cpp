// The table's cells: a number drawn from glyphs learnt a character at a time comes out exactly
// as the same number laid out whole, in the table's own font and in others, selected or not.
#include "ui/common/tabularnumbers.h"
#include "ui/common/uifonts.h"
#include "ui/table/readingcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QTest>
#include <QtMath>

namespace {

// Paints single cells with ReadingCellDelegate and requires each image to equal, pixel for pixel,
// a reference in which QStaticText lays out the whole text at once. PaintedWhole builds that
// reference from the same style option's rect, font and palette, and OneCell is the one-item model
// the delegate reads its text from. Rows cover three fonts, each plain and selected, and each row
// paints digit texts with separators plus a few non-number texts. kCell is the 150 by 19 rectangle
// used for both images.
const QRect kCell(0, 0, 150, 19);

// The cell as its whole text laid out at once would paint it.
QImage PaintedWhole(const QStyleOptionViewItem &option, const QString &text, bool selected)
{
    QImage image(kCell.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // For a selected cell, the highlight brush fills the cell before the text, and the pen below
    // switches to HighlightedText.
    if (selected) painter.fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    // The text room is the cell less PM_FocusFrameHMargin + 1 on each side; the clip keeps any
    // overhang inside it.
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
    // Set before each paint; data returns it for DisplayRole only and an empty variant for any
    // other role.
    QString text;
    int rowCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &, int role) const override
    {
        if (role == Qt::DisplayRole) return text;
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
        // Precondition: the font must have tabular numbers, or the number drawing this test
        // targets is not exercised.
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
                // The painter is scoped so it finishes before the image is compared.
                QPainter painter(&image);
                delegate.paint(&painter, option, model.index(0));
            }
            // The text itself names the failing case.
            QVERIFY2(image == PaintedWhole(option, model.text, selected), text);
        }
    }
};

QTEST_MAIN(TestReadingCellDelegate)
#include "tst_readingcelldelegate.moc"
