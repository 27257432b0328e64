/*
 * Works out, per font, when a number can be drawn from glyphs learnt one character at a time
 * instead of laying the whole text out. NumberPattern and IsNumberText accept only the characters
 * of kNumberCharacters. HasTabularNumbers measures a font once. NumberGlyphs caches each
 * character's glyph from a layout of that character alone, and agrees checks a whole layout
 * against that cache, turning piecing off for the font once the two differ. setFont must come
 * first, since glyphOf lays out with the font and device it stored.
 */
#include "tabularnumbers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QStaticText>
#include <QTextLayout>
#include <QtMath>

namespace {

// The space is included, so a text such as "12 / 34" still counts as a number text.
const QString kNumberCharacters = QStringLiteral("0123456789.-+:/\\ ");

} // namespace

bool IsNumberText(const QString &text)
{
    for (const QChar c : text)
        if (!kNumberCharacters.contains(c)) return false;
    return true;
}

QString NumberPattern(const QString &text)
{
    QString pattern = text;
    for (QChar &c : pattern) {
        // Each digit becomes '#' and every other allowed character stays: "-3.75" gives "-#.##".
        // Any other character ends the loop with a null result.
        if (c >= u'0' && c <= u'9')
            c = u'#';
        else if (!kNumberCharacters.contains(c))
            return {};
    }
    return pattern;
}

bool HasTabularNumbers(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal digit = metrics.horizontalAdvance(QChar(u'0'));
    // A digit advance of zero or less counts as not tabular from the start.
    bool tabular = digit > 0;
    for (char16_t d = u'1'; tabular && d <= u'9'; ++d)
        tabular = metrics.horizontalAdvance(QChar(d)) == digit;
    // Every ordered pair of the 17 characters is checked, a character with itself included, so 289
    // pairs in all. Kerning shows as a pair advance that differs from the sum of the two single
    // advances. Once one pair fails, the if stops any further measuring.
    for (const QChar a : kNumberCharacters)
        for (const QChar b : kNumberCharacters)
            if (tabular)
                tabular = metrics.horizontalAdvance(QString(a) + b) ==
                          metrics.horizontalAdvance(a) + metrics.horizontalAdvance(b);
    return tabular;
}

void NumberGlyphs::setFont(const QFont &font, const QPaintDevice *device)
{
    // The device is compared by pointer, so an equal font on another device still starts afresh.
    if (m_known && device == m_device && font == m_font) return;
    m_known = true;
    m_font = font;
    m_device = device;
    m_tabular = HasTabularNumbers(font);
    // The shaping flag belongs to the old font, so the new font may be pieced together again until
    // agrees finds otherwise.
    m_shapes = false;
    m_rawFont = QRawFont();
    m_glyphs.clear();
    m_notGlyphs.clear();
}

const NumberGlyphs::Glyph *NumberGlyphs::glyphOf(QChar c)
{
    if (m_shapes) return nullptr;
    const auto found = m_glyphs.constFind(c.unicode());
    if (found != m_glyphs.constEnd()) return &*found;
    // Characters already refused are remembered, so each one is laid out at most once per font.
    if (m_notGlyphs.contains(c.unicode())) return nullptr;
    // Where the character's own layout puts its glyph: the very place drawing it alone did.
    QTextLayout layout(QString(c), m_font, m_device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Only one run holding one glyph, with no run flags such as right to left or a split ligature,
    // can stand for the character.
    const bool oneGlyph = runs.size() == 1 && runs[0].glyphIndexes().size() == 1 &&
                          runs[0].flags() == QGlyphRun::GlyphRunFlags();
    // A run is drawn in one font: a character the font lacks comes from another.
    if (!oneGlyph || (m_rawFont.isValid() && !(runs[0].rawFont() == m_rawFont))) {
        m_notGlyphs.insert(c.unicode());
        return nullptr;
    }
    m_rawFont = runs[0].rawFont();
    QStaticText alone{QString(c)};
    alone.setTextFormat(Qt::PlainText);
    alone.prepare(QTransform(), m_font);
    Glyph glyph;
    glyph.index = runs[0].glyphIndexes().constFirst();
    glyph.place = runs[0].positions().constFirst();
    glyph.advance = QFontMetricsF(m_font, m_device).horizontalAdvance(c);
    // The height of the character laid out alone, rounded up: 17.2 gives 18.
    glyph.height = qCeil(alone.size().height());
    return &*m_glyphs.insert(c.unicode(), glyph);
}

QList<quint32> NumberGlyphs::indexesOf(const QString &text)
{
    QList<quint32> indexes(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const Glyph *glyph = glyphOf(text[k]);
        // All or nothing: a single character without a glyph makes the whole result empty.
        if (!glyph) return {};
        indexes[k] = glyph->index;
    }
    return indexes;
}

bool NumberGlyphs::agrees(const QString &text, const QList<quint32> &glyphs)
{
    // One glyph per character is required. Once shaping has been seen, nothing agrees until
    // setFont is given another font.
    if (m_shapes || glyphs.size() != text.size()) return false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const Glyph *glyph = glyphOf(text[k]);
        if (!glyph) return false;
        // A differing glyph marks the font as shaping for good. A character with no cached glyph
        // only returns false and leaves the flag as it is.
        if (glyph->index != glyphs[k]) {
            m_shapes = true;
            return false;
        }
    }
    return true;
}
