// Numbers (counts, readings, times) in a font whose digits are all equally wide: every number of
// one pattern puts each character at the same place, so what is known of one holds for all.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QFont;

// The text with each digit as '#'; null when the text holds anything but digits, ". - + : / \"
// and spaces (readings, pairs of readings, counts, dates and times).
QString NumberPattern(const QString &text);
// Whether it is such a text, without building its pattern.
bool IsNumberText(const QString &text);

// Whether the font's digits are all equally wide and no two number characters are kerned, so
// each character of a number stands where the advances of those before it put it. It measures
// every pair: callers keep the answer per font.
bool HasTabularNumbers(const QFont &font);

// The glyph each number character was laid out as in one font, learnt from whole layouts with
// one glyph per character. A font that lays a character out as two different glyphs shapes it
// by its neighbours: numbers in it are not put together from parts any more.
class CharacterGlyphs
{
public:
    // Learns a layout's glyphs; false when one disagrees with what was learnt before.
    bool learn(const QString &text, const QList<quint32> &glyphs);
    // The glyphs of the text; empty while a character is not known or the font shapes.
    QList<quint32> glyphsOf(const QString &text) const;
    bool usable() const { return m_usable; }
    void clear();

private:
    QHash<QChar, quint32> m_glyphs;
    bool m_usable = true;
};
