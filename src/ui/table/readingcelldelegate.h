// Paints the reading table's cells as plain text laid out once per distinct text: every new
// reading shifts all rows down, and laying each visible cell out again was most of a frame's cost.
// A cell that repeats the one below it (function, unit, the time within a second) is copied from
// a picture of it.
#pragma once

#include "ui/common/tabularnumbers.h"

#include <QCache>
#include <QFont>
#include <QImage>
#include <QList>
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
    // A number as one run of glyphs, each character at the advances of those before it; false
    // when the text is not a number, the font's figures are not tabular or a character is not
    // one glyph of the font itself.
    bool drawNumber(QPainter *painter, const QFont &font, QPointF topLeft, qreal roomHeight,
                    const QString &text) const;

    mutable QCache<QString, QStaticText> m_layouts{4096};
    mutable NumberGlyphs m_numberGlyphs;
    mutable QList<CellPicture> m_pictures; // by column
    mutable int m_picturesCopied = 0;
};
