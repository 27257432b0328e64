/*
 * Paints a count by reusing glyph positions learned once per digit pattern, so a changing number
 * is drawn without laying out its text on each paint. paintEvent tries paintNumber first and falls
 * back to QLabel when the label is not a plain left/top caption, the font lacks tabular digits or
 * the text has no pattern. learn lays out one text per pattern and stores its positions, or an
 * empty list meaning QLabel paints that pattern. forget drops everything measured with the old
 * font.
 */
#include "numberlabel.h"

#include "labeltable.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyleOption>
#include <QTextLayout>

namespace {

// Reaching this many patterns clears the whole table before the next one is stored.
constexpr int kMostPatterns = 64;

} // namespace

void NumberLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) forget();
    QLabel::changeEvent(event);
}

void NumberLabel::forget()
{
    m_fontKnown = false;
    m_places.clear();
    m_glyphs.clear();
}

void NumberLabel::paintEvent(QPaintEvent *event)
{
    {
        // Scoped so this painter ends before QLabel::paintEvent opens its own on the same widget.
        QPainter painter(this);
        if (paintNumber(painter)) {
            ++m_glyphPaints;
            return;
        }
    }
    ++m_fallbackPaints;
    QLabel::paintEvent(event);
}

bool NumberLabel::canPaintNumber() const
{
    // QLabel draws such a label's text as one line from the top left of its contents.
    if (!DrawsPlainCaption(this) || layoutDirection() != Qt::LeftToRight) return false;
    // Selectable or editable text can show a selection or cursor, which a bare glyph run would not
    // draw.
    if (textInteractionFlags() & ~Qt::LinksAccessibleByMouse) return false;
    // Only left/top, because the run is drawn from the contents rectangle's top left.
    return alignment() == (Qt::AlignLeft | Qt::AlignTop);
}

bool NumberLabel::paintNumber(QPainter &painter)
{
    const QString shown = text();
    if (shown.isEmpty() || !canPaintNumber()) return false;
    // logicalDpiY changes when the widget moves to a screen of another density, and the tabular
    // check and learned positions depend on it.
    if (m_fontKnown && m_fontDpi != logicalDpiY()) forget(); // another screen
    if (!m_fontKnown) {
        m_fontKnown = true;
        m_fontDpi = logicalDpiY();
        m_tabular = HasTabularNumbers(QFont(font(), this));
    }
    if (!m_tabular || !m_glyphs.usable()) return false;
    const QString pattern = NumberPattern(shown);
    if (pattern.isNull()) return false;

    auto places = m_places.constFind(pattern);
    QList<quint32> indexes = m_glyphs.glyphsOf(shown);
    // A known pattern can still lack glyphs for a newly seen digit, so either gap makes learn lay
    // out this exact text.
    if (places == m_places.constEnd() || indexes.isEmpty()) {
        if (!learn(shown, pattern)) return false;
        places = m_places.constFind(pattern);
        indexes = m_glyphs.glyphsOf(shown);
    }
    // An empty list is the stored verdict that this pattern does not fit or does not lay out one
    // glyph per character.
    if (places->isEmpty()) return false;

    QStyleOption option;
    option.initFrom(this);
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(*places);
    painter.setPen(option.palette.color(foregroundRole()));
    painter.drawGlyphRun(contentsRect().topLeft(), run);
    return true;
}

bool NumberLabel::learn(const QString &shown, const QString &pattern)
{
    // The line QPainter::drawText lays out for a label that does not wrap.
    QTextLayout layout(shown, QFont(font(), this));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QList<QPointF> places;
    // One glyph per character in one plain run, and a text that fits: anything else (a clip
    // QLabel would set, a font that shapes by neighbours) QLabel paints itself.
    const QRect room = contentsRect();
    if (runs.size() == 1 && runs[0].flags() == QGlyphRun::GlyphRunFlags() &&
        runs[0].glyphIndexes().size() == shown.size() && line.naturalTextWidth() <= room.width() &&
        line.height() <= room.height()) {
        // The run is drawn with m_rawFont alone, so positions stored under another raw font are
        // dropped.
        if (m_rawFont.isValid() && !(runs[0].rawFont() == m_rawFont)) m_places.clear();
        m_rawFont = runs[0].rawFont();
        if (!m_glyphs.learn(shown, runs[0].glyphIndexes())) return false;
        places = runs[0].positions();
    }
    // A text that fails the checks above still stores an empty list here, so it is not laid out
    // again.
    if (m_places.size() >= kMostPatterns) m_places.clear();
    m_places.insert(pattern, places);
    return true;
}
