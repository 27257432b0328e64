// Paints the reading table's cells as plain text laid out once per distinct text: every new
// reading shifts all rows down, and laying each visible cell out again was most of a frame's cost.
// A cell that repeats the one below it (function, unit, the time within a second) is copied from
// a picture of it.
#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QSet>
#include <QStaticText>
#include <QStyledItemDelegate>

class ReadingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // How many cells were copied from a picture rather than painted.
    int picturesCopied() const { return m_picturesCopied; }

private:
    // The cell painted last in a column, and once it came twice, its picture.
    struct CellPicture
    {
        QString text;
        QSize size;
        QRgb ground = 0;
        QRgb pen = 0;
        QImage::Format format = QImage::Format_Invalid;
        QPainter::RenderHints hints;
        QFont font;
        QImage image;
    };
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, bool selected,
                   const QVariant &background, const QString &text) const;
    struct Character
    {
        quint32 glyph = 0;
        QPointF place; // the glyph's position in the character laid out alone
        qreal advance = 0;
        int height = 0; // of the character laid out alone, rounded up
    };
    // A number as one run of glyphs, each character at the advances of those before it; false
    // when the text is not a number, the font's figures are not tabular or a character is not
    // one glyph of the font itself.
    bool drawNumber(QPainter *painter, const QFont &font, QPointF topLeft, qreal roomHeight,
                    const QString &text) const;
    const Character *characterOf(QChar c, const QFont &font) const;

    mutable QCache<QString, QStaticText> m_layouts{4096};
    mutable QFont m_numberFont;
    mutable bool m_numberFontKnown = false;
    mutable bool m_numberFontTabular = false;
    mutable QRawFont m_rawFont;                      // of m_numberFont's number characters
    mutable QHash<char16_t, Character> m_characters; // laid out in m_numberFont
    mutable QSet<char16_t> m_notGlyphs;              // characters a run cannot draw
    mutable QList<CellPicture> m_pictures;           // by column
    mutable int m_picturesCopied = 0;
};
