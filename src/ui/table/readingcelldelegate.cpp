#include "readingcelldelegate.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <optional>

namespace {

// The colour a cell's pixels start from: its own fill, or the view's background under it. Null
// when that is not one opaque colour, or not known.
std::optional<QRgb> CellGround(const QStyleOptionViewItem &option, bool selected,
                               const QVariant &background)
{
    // Alternate rows get their background from the style, under the cell.
    if (option.features & QStyleOptionViewItem::Alternate) return std::nullopt;
    QBrush brush;
    if (selected) {
        brush = option.palette.brush(QPalette::Highlight);
    } else if (background.canConvert<QBrush>()) {
        brush = qvariant_cast<QBrush>(background);
    } else {
        const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
        const QWidget *viewport = view ? view->viewport() : nullptr;
        if (!viewport || !viewport->autoFillBackground()) return std::nullopt;
        brush = viewport->palette().brush(viewport->backgroundRole());
    }
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque()) return std::nullopt;
    return brush.color().rgb();
}

// Where a picture of the cell can stand in for painting it: whole pixels of an image of a
// format the picture is made in, with nothing that would draw it other than copied.
std::optional<QImage::Format> PictureFormat(const QPainter *painter)
{
    const QTransform &at = painter->deviceTransform();
    if (at.type() > QTransform::TxTranslate || at.dx() != std::trunc(at.dx()) ||
        at.dy() != std::trunc(at.dy()) || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QPaintEngine *engine = painter->paintEngine();
    const auto *image = engine ? dynamic_cast<const QImage *>(engine->paintDevice()) : nullptr;
    if (!image || image->devicePixelRatio() != 1.0) return std::nullopt;
    if (image->format() != QImage::Format_RGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    return image->format();
}

} // namespace

void ReadingCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant background = index.data(Qt::BackgroundRole);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A new row mostly repeats the row below it in some columns (function, unit, the time
    // within a second): a cell like the one painted last in its column is copied from a
    // picture of it, made the second time it comes.
    const std::optional<QRgb> ground =
        text.isEmpty() ? std::nullopt : CellGround(option, selected, background);
    const std::optional<QImage::Format> format =
        ground ? PictureFormat(painter) : std::optional<QImage::Format>();
    if (!format || index.column() < 0) {
        paintCell(painter, option, selected, background, text);
        return;
    }
    if (m_pictures.size() <= index.column()) m_pictures.resize(index.column() + 1);
    CellPicture &last = m_pictures[index.column()];
    const QRgb pen =
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text).rgba();
    const bool same = last.text == text && last.size == option.rect.size() &&
                      last.ground == *ground && last.pen == pen && last.format == *format &&
                      last.hints == painter->renderHints() && last.font == option.font;
    if (!same) {
        last = CellPicture{text,    option.rect.size(),     *ground,     pen,
                           *format, painter->renderHints(), option.font, QImage()};
        paintCell(painter, option, selected, background, text);
        return;
    }
    if (last.image.isNull()) {
        QImage image(option.rect.size(), *format);
        image.fill(QColor::fromRgb(*ground));
        QPainter picture(&image);
        // The very hints of the painter the picture stands in for, those it lacks turned off.
        picture.setRenderHints(~painter->renderHints(), false);
        picture.setRenderHints(painter->renderHints());
        QStyleOptionViewItem atOrigin = option;
        atOrigin.rect.moveTo(0, 0);
        paintCell(&picture, atOrigin, selected, background, text);
        picture.end();
        last.image = image;
    }
    painter->drawImage(option.rect.topLeft(), last.image);
    ++m_picturesCopied;
}

void ReadingCellDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                    bool selected, const QVariant &background,
                                    const QString &text) const
{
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
