#include "readingcelldelegate.h"

#include "ui/common/tabularnumbers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

void ReadingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    else if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, qvariant_cast<QBrush>(background));

    const QString text = index.data(Qt::DisplayRole).toString();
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
    // painting the new row. Every character's layout is made once instead.
    if (!m_numberFontKnown || !(font == m_numberFont)) {
        m_numberFontKnown = true;
        m_numberFont = font;
        m_numberFontTabular = HasTabularNumbers(font);
        m_characters.clear();
    }
    if (!m_numberFontTabular || !IsNumberText(text)) return false;
    qreal x = topLeft.x();
    int top = 0;
    bool first = true;
    for (const QChar c : text) {
        auto found = m_characters.find(c.unicode());
        if (found == m_characters.end()) {
            Character character;
            character.layout = QStaticText(QString(c));
            character.layout.setTextFormat(Qt::PlainText);
            character.layout.prepare(QTransform(), font);
            character.advance = QFontMetricsF(font).horizontalAdvance(c);
            found = m_characters.insert(c.unicode(), character);
        }
        if (first) {
            top = int(topLeft.y()) + (int(roomHeight) - qCeil(found->layout.size().height())) / 2;
            first = false;
        }
        painter->drawStaticText(QPointF(x, top), found->layout);
        x += found->advance;
    }
    return true;
}
