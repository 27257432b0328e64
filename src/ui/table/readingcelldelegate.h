// Paints the reading table's cells as plain text laid out once per distinct text: every new
// reading shifts all rows down, and laying each visible cell out again was most of a frame's cost.
#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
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

private:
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
};
