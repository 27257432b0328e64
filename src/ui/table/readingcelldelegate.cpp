#include "readingcelldelegate.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QtMath>

void ReadingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, qvariant_cast<QBrush>(background));
    if (text.isEmpty()) return;

    // The same text margins as the style's own item painting, left-aligned, centred vertically.
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    painter->setClipRect(room);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    QStaticText *layout = m_layouts.object(text);
    if (layout || !drawNumber(painter, option.font, room.topLeft(), room.height(), text)) {
        if (!layout) {
            layout = new QStaticText(text);
            layout->setTextFormat(Qt::PlainText);
            layout->prepare(QTransform(), option.font);
            m_layouts.insert(text, layout);
        }
        const int top = room.top() + (room.height() - qCeil(layout->size().height())) / 2;
        painter->drawStaticText(room.left(), top, *layout);
    }
    painter->restore();
}

bool ReadingCellDelegate::drawNumber(QPainter *painter, const QFont &font, QPointF topLeft,
                                     qreal roomHeight, const QString &text) const
{
    // Each reading brings a new number and often a new value; laying each out whole was most of
    // painting the new row, and drawing it a character at a time cost a draw call each. Every
    // character's glyph and place are learnt once, and a number is drawn as one run of them.
    m_numberGlyphs.setFont(font);
    if (!m_numberGlyphs.tabular() || text.isEmpty() || !IsNumberText(text)) return false;
    QList<quint32> glyphs(text.size());
    QList<QPointF> places(text.size());
    qreal x = topLeft.x();
    int top = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const NumberGlyphs::Glyph *glyph = m_numberGlyphs.glyphOf(text[k]);
        if (!glyph) return false;
        if (k == 0) top = int(topLeft.y()) + (int(roomHeight) - glyph->height) / 2;
        glyphs[k] = glyph->index;
        places[k] = QPointF(x, top) + glyph->place;
        x += glyph->advance;
    }
    QGlyphRun run;
    run.setRawFont(m_numberGlyphs.rawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    painter->drawGlyphRun(QPointF(), run);
    return true;
}
