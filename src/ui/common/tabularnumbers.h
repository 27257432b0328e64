// Numbers (counts, readings, times) in a font whose digits are all equally wide: every number of
// one pattern puts each character at the same place, so what is known of one holds for all.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSet>
#include <QString>

class QPaintDevice;

// The text with each digit as '#'; null when the text holds anything but digits, ". - + : / \"
// and spaces (readings, pairs of readings, counts, dates and times).
QString NumberPattern(const QString &text);
// Whether it is such a text, without building its pattern.
bool IsNumberText(const QString &text);

// Whether the font's digits are all equally wide and no two number characters are kerned, so
// each character of a number stands where the advances of those before it put it. It measures
// every pair: callers keep the answer per font.
bool HasTabularNumbers(const QFont &font);

// The glyph of each number character of one font, learnt by laying the character out alone
// once: its glyph, where its own layout puts it and how far it advances. In a font with tabular
// numbers a number drawn from these is the number laid out whole, unless the font shapes a
// character by its neighbours; a whole layout that shows another glyph says so, and from then on
// nothing is put together from parts.
class NumberGlyphs
{
public:
    struct Glyph
    {
        quint32 index = 0;
        QPointF place; // in the character's own layout
        qreal advance = 0;
        int height = 0; // of the character's own layout, rounded up
    };

    // Starts afresh for another font or device (whose resolution sizes the glyphs; it must
    // outlive this); the same font again keeps what was learnt.
    void setFont(const QFont &font, const QPaintDevice *device = nullptr);
    // Whether the font's numbers are tabular (HasTabularNumbers), known with the font.
    bool tabular() const { return m_tabular; }
    // The character's glyph; null when it is not one glyph of the font itself (another font
    // stands in for it) or the font shapes.
    const Glyph *glyphOf(QChar c);
    // The glyphs of the text, one a character; empty where glyphOf has none.
    QList<quint32> indexesOf(const QString &text);
    // Whether a whole layout of the text shows each character as its own glyph. One that shows
    // another glyph means the font shapes: from then on nothing is put together from parts.
    bool agrees(const QString &text, const QList<quint32> &glyphs);
    // The font every glyph comes from.
    const QRawFont &rawFont() const { return m_rawFont; }

private:
    bool m_known = false;
    QFont m_font;
    const QPaintDevice *m_device = nullptr;
    bool m_tabular = false;
    bool m_shapes = false;
    QRawFont m_rawFont;
    QHash<char16_t, Glyph> m_glyphs;
    QSet<char16_t> m_notGlyphs;
};
