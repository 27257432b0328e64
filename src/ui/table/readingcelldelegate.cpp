#include "readingcelldelegate.h"

#include "ui/common/tabularnumbers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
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

const ReadingCellDelegate::Character *ReadingCellDelegate::characterOf(QChar c,
                                                                       const QFont &font) const
{
    const auto found = m_characters.constFind(c.unicode());
    if (found != m_characters.constEnd()) return &*found;
    if (m_notGlyphs.contains(c.unicode())) return nullptr;
    // Where the character's own layout puts its glyph: the very place drawing it alone did.
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool oneGlyph = runs.size() == 1 && runs[0].glyphIndexes().size() == 1 &&
                          runs[0].flags() == QGlyphRun::GlyphRunFlags();
    // Every glyph of a run comes from one font: a character the font lacks comes from another.
    if (!oneGlyph || (m_rawFont.isValid() && !(runs[0].rawFont() == m_rawFont))) {
        m_notGlyphs.insert(c.unicode());
        return nullptr;
    }
    m_rawFont = runs[0].rawFont();
    QStaticText alone{QString(c)};
    alone.setTextFormat(Qt::PlainText);
    alone.prepare(QTransform(), font);
    Character character;
    character.glyph = runs[0].glyphIndexes().constFirst();
    character.place = runs[0].positions().constFirst();
    character.advance = QFontMetricsF(font).horizontalAdvance(c);
    character.height = qCeil(alone.size().height());
    return &*m_characters.insert(c.unicode(), character);
}

bool ReadingCellDelegate::drawNumber(QPainter *painter, const QFont &font, QPointF topLeft,
                                     qreal roomHeight, const QString &text) const
{
    // Each reading brings a new number and often a new value; laying each out whole was most of
    // painting the new row, and drawing it a character at a time cost a draw call each. Every
    // character's glyph and place are learnt once, and a number is drawn as one run of them.
    if (!m_numberFontKnown || !(font == m_numberFont)) {
        m_numberFontKnown = true;
        m_numberFont = font;
        m_numberFontTabular = HasTabularNumbers(font);
        m_rawFont = QRawFont();
        m_characters.clear();
        m_notGlyphs.clear();
    }
    if (!m_numberFontTabular || text.isEmpty() || !IsNumberText(text)) return false;
    QList<quint32> glyphs(text.size());
    QList<QPointF> places(text.size());
    qreal x = topLeft.x();
    int top = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const Character *character = characterOf(text[k], font);
        if (!character) return false;
        if (k == 0) top = int(topLeft.y()) + (int(roomHeight) - character->height) / 2;
        glyphs[k] = character->glyph;
        places[k] = QPointF(x, top) + character->place;
        x += character->advance;
    }
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(places);
    painter->drawGlyphRun(QPointF(), run);
    return true;
}
