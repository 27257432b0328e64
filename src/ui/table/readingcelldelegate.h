// Paints the reading table's cells as plain text laid out once per distinct text: every new
// reading shifts all rows down, and laying each visible cell out again was most of a frame's cost.
#pragma once

#include <QCache>
#include <QFont>
#include <QHash>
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
        QStaticText layout;
        qreal advance = 0;
    };
    // A number character by character, each at the advances of those before it; false when the
    // text is not a number or the font's figures are not tabular.
    bool drawNumber(QPainter *painter, const QFont &font, QPointF topLeft, qreal roomHeight,
                    const QString &text) const;

    mutable QCache<QString, QStaticText> m_layouts{4096};
    mutable QFont m_numberFont;
    mutable bool m_numberFontKnown = false;
    mutable bool m_numberFontTabular = false;
    mutable QHash<char16_t, Character> m_characters; // laid out in m_numberFont
};
