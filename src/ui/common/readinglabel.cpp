/*
 * Paints a large-font label from cached per-glyph images instead of letting Qt fill every glyph's
 * outline on each paint. paintEvent tries paintCached and otherwise falls back to QLabel.
 * paintCached checks that the label and the painter match a plain caption drawn by the raster
 * engine at whole-pixel offsets. It then takes glyph indexes and 1/64-pixel positions from
 * placedGlyphs, which caches them per text and, for tabular digits, per pattern. Each glyph is
 * drawn as an image from glyphPicture's cache, keyed by glyph, position and colour. Font, style,
 * screen and width changes clear the caches.
 */
#include "readinglabel.h"

#include "plainlabel.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>

namespace {

// Up to this pixel size Qt draws glyphs from its own glyph cache, which costs little; above
// it, it fills each glyph's outline at every paint, which is what this label saves.
constexpr qreal kLargestCachedGlyph = 64;

// Bounds on what is remembered: a reading that wanders over a range takes a few dozen texts
// and glyph places; at most some 7 MB of glyph pictures for the 72-point reading.
constexpr int kMostLayouts = 512;
constexpr int kMostGlyphs = 512;

// Only a whole-pixel translation puts the cached images on the same pixels Qt's own fill would
// use; a fractional shift, scale or rotation would not.
bool IsWholePixelShift(const QTransform &transform)
{
    return transform.type() <= QTransform::TxTranslate &&
           transform.dx() == std::floor(transform.dx()) &&
           transform.dy() == std::floor(transform.dy());
}

} // namespace

ReadingLabel::ReadingLabel(QWidget *parent) : QLabel(parent) {}

void ReadingLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Every cache holds values measured with the font as painted; the raw font is rebuilt at
        // the next paint.
        forgetCaches();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void ReadingLabel::forgetCaches()
{
    m_rawFontKnown = false;
    m_layouts.clear();
    m_glyphs.clear();
    m_patternPlaces.clear();
    // Reset so the next paint hands NumberGlyphs the current font again.
    m_numberGlyphs = NumberGlyphs();
}

void ReadingLabel::paintEvent(QPaintEvent *event)
{
    {
        // Scoped so this painter ends before QLabel::paintEvent opens its own.
        QPainter painter(this);
        if (paintCached(painter)) {
            ++m_cachedPaints;
            return;
        }
    }
    ++m_fallbackPaints;
    QLabel::paintEvent(event);
}

bool ReadingLabel::canPaintCached(const QPainter &painter) const
{
    // Equal rectangles mean no contents margins, so glyphs placed against contentsRect land where
    // QLabel puts them.
    if (!DrawsPlainCaption(this) || contentsRect() != rect()) return false;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    // A label with no vertical flag is placed the same way as a top-aligned one.
    if (vertical != Qt::AlignTop && vertical != Qt::Alignment()) return false;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignHCenter) return false;
    // The pictures are rendered by the raster engine, so only that engine's output is matched.
    if (!painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (!IsWholePixelShift(painter.deviceTransform()) || painter.opacity() != 1.0) return false;
    // Without text antialiasing the glyphs would be drawn aliased, and the antialiased pictures
    // would not match.
    if (!painter.testRenderHint(QPainter::TextAntialiasing)) return false;
    // The pictures hold premultiplied coverage that blends as Qt's own fill does only under
    // SourceOver.
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QString shown = text();
    // Right-to-left text, unprintable characters and line or paragraph separators would not lay
    // out as one left-to-right line.
    if (shown.isRightToLeft()) return false;
    for (const QChar c : shown) {
        if (!c.isPrint() || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

bool ReadingLabel::paintCached(QPainter &painter)
{
    if (text().isEmpty() || !canPaintCached(painter)) return false;
    if (m_rawFontKnown && m_rawFontDpi != logicalDpiY()) forgetCaches(); // another screen
    if (!m_rawFontKnown) {
        m_rawFontDpi = logicalDpiY();
        const QFont painted(font(), this);
        m_rawFont = QRawFont::fromFont(painted);
        m_numberGlyphs.setFont(painted, this);
        const qreal size = m_rawFont.pixelSize();
        // For example, a 72-point font at 96 dpi is 96 pixels, which is above 64 and cached here,
        // while a 12-point font at 16 pixels goes to QLabel. When QT_MAX_CACHED_GLYPH_SIZE is set,
        // Qt's own threshold differs from this one, so QLabel paints.
        m_largeGlyphs = m_rawFont.isValid() &&
                        size * size >= kLargestCachedGlyph * kLargestCachedGlyph &&
                        !qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE");
        m_rawFontKnown = true;
    }
    if (!m_largeGlyphs) return false;

    QStyleOption option;
    option.initFrom(this);
    const QBrush brush = option.palette.brush(foregroundRole());
    // Each picture bakes in one colour, so a gradient, a texture or translucent text falls back.
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255) return false;
    const QColor colour = brush.color();

    const QVector<PlacedGlyph> glyphs = placedGlyphs();
    if (glyphs.isEmpty()) return false;

    // Cleared before inserting rather than after, so the glyphs this paint adds all stay.
    if (m_glyphs.size() + glyphs.size() > kMostGlyphs) m_glyphs.clear();
    // Qt fills a large text as one path: where two glyphs ink the same pixel the coverage is
    // that of their union, which separate pictures cannot give.
    QVarLengthArray<GlyphPicture, 16> pictures;
    for (const PlacedGlyph &glyph : glyphs) {
        GlyphPicture picture = glyphPicture(glyph, colour);
        // A glyph with no ink, such as a space, is skipped.
        if (picture.ink.isEmpty()) continue;
        for (const GlyphPicture &earlier : pictures) {
            // Any overlap of ink boxes, as with a tightly kerned pair, sends the whole text to
            // QLabel.
            if (earlier.ink.intersects(picture.ink)) return false;
        }
        pictures.append(std::move(picture));
    }
    for (const GlyphPicture &picture : pictures)
        painter.drawImage(picture.topLeft, picture.image);
    return true;
}

QVector<ReadingLabel::PlacedGlyph> ReadingLabel::placedGlyphs()
{
    // Centring depends on the width: a resize moves every glyph.
    if (m_layoutWidth != width()) {
        // Pattern positions include the centring offset too, so they go with the layouts.
        m_layouts.clear();
        m_patternPlaces.clear();
        m_layoutWidth = width();
    }
    const QString shown = text();
    auto known = m_layouts.constFind(shown);
    if (known != m_layouts.constEnd()) return *known;
    // Only tabular digits share one advance, so only then do the positions for one number carry
    // over to another number of the same pattern.
    const QString pattern = m_numberGlyphs.tabular() ? NumberPattern(shown) : QString();
    if (!pattern.isNull()) {
        QVector<PlacedGlyph> placed = placedByPattern(shown, pattern);
        // An empty result means the pattern is unknown or a digit's glyph is missing, so the text
        // is laid out in full.
        if (!placed.isEmpty()) return placed;
    }
    if (m_layouts.size() >= kMostLayouts) m_layouts.clear();

    // The single line QPainter::drawText lays out for a label that does not wrap.
    QTextLayout layout(shown, font(), this);
    QTextOption textOption(Qt::AlignLeft);
    textOption.setTextDirection(Qt::LeftToRight);
    textOption.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    // A second line would mean the text broke; placed then stays empty and QLabel paints it.
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();

    QVector<PlacedGlyph> placed;
    if (oneLine) {
        const QRect r = contentsRect();
        qreal xoff = 0;
        // For example, a width of 200 and a natural width of 120.6 give an xoff of 39.7.
        if (alignment() & Qt::AlignHCenter) xoff = (r.width() - line.naturalTextWidth()) / 2;
        // As QFixed takes a position: truncated to 1/64 pixel, not rounded.
        const int originX = int((r.x() + xoff) * 64);
        const int originY = int(r.y() * 64.0);
        bool usable = true;
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            // A run in another raw font, such as a fallback for a missing character, or a run with
            // flags cannot be drawn from m_rawFont's pictures.
            if (run.rawFont() != m_rawFont || run.flags() != QGlyphRun::GlyphRunFlags()) {
                usable = false;
                break;
            }
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype k = 0; k < indexes.size(); ++k) {
                placed.append({indexes[k], originX + qRound(positions[k].x() * 64),
                               originY + qRound(positions[k].y() * 64)});
            }
        }
        if (!usable) placed.clear();
    }
    // Cached even when empty, so a text that cannot be used is not laid out again on each paint.
    m_layouts.insert(shown, placed);
    if (!pattern.isNull()) learnPattern(shown, pattern, placed);
    return placed;
}

QVector<ReadingLabel::PlacedGlyph> ReadingLabel::placedByPattern(const QString &shown,
                                                                 const QString &pattern)
{
    const auto places = m_patternPlaces.constFind(pattern);
    if (places == m_patternPlaces.constEnd()) return {};
    const QList<quint32> glyphs = m_numberGlyphs.indexesOf(shown);
    if (glyphs.isEmpty() || !(m_numberGlyphs.rawFont() == m_rawFont)) return {};
    QVector<PlacedGlyph> placed = *places;
    // Only the glyph indexes change; the positions stay those of the text the pattern was learned
    // from.
    for (qsizetype k = 0; k < shown.size(); ++k)
        placed[k].index = glyphs[k];
    return placed;
}

void ReadingLabel::learnPattern(const QString &shown, const QString &pattern,
                                const QVector<PlacedGlyph> &placed)
{
    QList<quint32> glyphs;
    for (const PlacedGlyph &glyph : placed)
        glyphs.append(glyph.index);
    // Positions are stored only when m_numberGlyphs accepts the layout's glyphs as those of this
    // text.
    if (!m_numberGlyphs.agrees(shown, glyphs)) return;
    if (m_patternPlaces.size() >= kMostLayouts) m_patternPlaces.clear();
    m_patternPlaces.insert(pattern, placed);
}

ReadingLabel::GlyphPicture ReadingLabel::glyphPicture(const PlacedGlyph &glyph,
                                                      const QColor &colour)
{
    // The same glyph at another 1/64 offset antialiases differently, and the colour is baked into
    // the image, so both are part of the key.
    const GlyphKey key{glyph.index, glyph.x64, glyph.y64, colour.rgba()};
    auto known = m_glyphs.constFind(key);
    if (known != m_glyphs.constEnd()) return *known;

    GlyphPicture picture;
    const QPointF at(glyph.x64 / 64.0, glyph.y64 / 64.0);
    const QRectF outline = m_rawFont.pathForGlyph(glyph.index).boundingRect().translated(at);
    if (!outline.isEmpty()) {
        // A margin of two pixels: antialiasing reaches one pixel past the outline.
        const QRect area = outline.toAlignedRect().adjusted(-2, -2, 2, 2);
        picture.topLeft = area.topLeft();
        picture.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        picture.image.fill(Qt::transparent);
        {
            // Filled at the glyph's own place in the label's coordinates, so the outline's
            // points round exactly as they do when Qt fills the text.
            QPainter painter(&picture.image);
            painter.translate(-area.topLeft());
            // drawGlyphRun fills the glyph with the pen's colour.
            painter.setPen(QPen(QBrush(colour), 0));
            QGlyphRun run;
            run.setRawFont(m_rawFont);
            run.setGlyphIndexes({glyph.index});
            // The offset comes from at, so the glyph lands exactly where the layout placed it.
            run.setPositions({QPointF(0, 0)});
            painter.drawGlyphRun(at, run);
        }
        // The bounds start inverted, so right stays at -1 when no pixel is inked.
        int left = area.width(), right = -1, top = area.height(), bottom = -1;
        for (int y = 0; y < picture.image.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(picture.image.constScanLine(y));
            for (int x = 0; x < picture.image.width(); ++x) {
                // In premultiplied pixels any nonzero value carries some coverage.
                if (!row[x]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        // Only the inked pixels are kept: transparent ones change nothing where they are drawn.
        if (right >= 0) {
            const QRect inked(QPoint(left, top), QPoint(right, bottom));
            picture.image = picture.image.copy(inked);
            // The ink rectangle is in the label's coordinates, where paintCached tests glyphs for
            // overlap.
            picture.ink = inked.translated(area.topLeft());
            picture.topLeft = picture.ink.topLeft();
        } else {
            // With no inked pixels the result is a null image with empty ink, which paintCached
            // skips; it is still cached, so the glyph is not rendered again.
            picture.image = QImage();
        }
    }
    m_glyphs.insert(key, picture);
    return picture;
}
