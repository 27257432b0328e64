#include "readingcelldelegate.h"

#include <QApplication>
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
    QStaticText *layout = m_layouts.object(text);
    if (!layout) {
        layout = new QStaticText(text);
        layout->setTextFormat(Qt::PlainText);
        layout->prepare(QTransform(), option.font);
        m_layouts.insert(text, layout);
    }

    // The same text margins as the style's own item painting, left-aligned, centred vertically.
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const int top = room.top() + (room.height() - qCeil(layout->size().height())) / 2;
    painter->save();
    painter->setClipRect(room);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(room.left(), top, *layout);
    painter->restore();
}
