// Paints the reading table's cells as plain text laid out once per distinct text: every new
// reading shifts all rows down, and laying each visible cell out again was most of a frame's cost.
#pragma once

#include "ui/common/tabularnumbers.h"

#include <QCache>
#include <QFont>
#include <QPainter>
#include <QPointF>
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
    // A number as one run of glyphs, each character at the advances of those before it; false
    // when the text is not a number, the font's figures are not tabular or a character is not
    // one glyph of the font itself.
    bool drawNumber(QPainter *painter, const QFont &font, QPointF topLeft, qreal roomHeight,
                    const QString &text) const;

    mutable QCache<QString, QStaticText> m_layouts{4096};
    mutable NumberGlyphs m_numberGlyphs;
};
