// A label for large, fast-changing readings: paints its text from cached glyph pictures, with
// the very pixels QLabel's own painting gives, and falls back to QLabel where it cannot.
#pragma once

#include "tabularnumbers.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPoint>
#include <QRawFont>
#include <QVector>

class ReadingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ReadingLabel(QWidget *parent = nullptr);

    // How many paints took the cached route and how many fell back to QLabel's painting.
    int cachedPaints() const { return m_cachedPaints; }
    int fallbackPaints() const { return m_fallbackPaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A glyph where the text's layout puts it, in 1/64 pixel of the label's coordinates.
    struct PlacedGlyph
    {
        quint32 index;
        int x64, y64;
    };
    struct GlyphKey
    {
        quint32 index;
        int x64, y64;
        QRgb colour;
        bool operator==(const GlyphKey &) const = default;
        friend size_t qHash(const GlyphKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.index, key.x64, key.y64, key.colour);
        }
    };
    // The glyph filled over transparency, premultiplied, and the pixels it inks.
    struct GlyphPicture
    {
        QImage image;
        QPoint topLeft;
        QRect ink;
    };

    bool paintCached(QPainter &painter);
    bool canPaintCached(const QPainter &painter) const;
    QVector<PlacedGlyph> placedGlyphs();
    QVector<PlacedGlyph> placedByPattern(const QString &shown, const QString &pattern);
    void learnPattern(const QString &shown, const QString &pattern,
                      const QVector<PlacedGlyph> &placed);
    GlyphPicture glyphPicture(const PlacedGlyph &glyph, const QColor &colour);
    void forgetCaches();

    QRawFont m_rawFont;
    bool m_rawFontKnown = false;
    int m_rawFontDpi = 0;
    bool m_largeGlyphs = false; // Qt fills these glyphs as paths, the route this label copies
    QHash<QString, QVector<PlacedGlyph>> m_layouts;
    // A number puts its glyphs where any number of its pattern puts them (digits all equally
    // wide, nothing kerned): places learnt per pattern, glyphs per character.
    QHash<QString, QVector<PlacedGlyph>> m_patternPlaces;
    NumberGlyphs m_numberGlyphs;
    QHash<GlyphKey, GlyphPicture> m_glyphs;
    int m_layoutWidth = -1;
    int m_cachedPaints = 0;
    int m_fallbackPaints = 0;
};
