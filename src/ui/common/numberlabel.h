// A label for a number rewritten every frame (a count): draws it from glyphs placed as numbers
// of its pattern place them, the very pixels QLabel paints, without laying the text out each
// time; anything else QLabel paints.
#pragma once

#include "tabularnumbers.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointF>
#include <QRawFont>

class NumberLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // How many paints took the glyph route and how many fell back to QLabel's painting.
    int glyphPaints() const { return m_glyphPaints; }
    int fallbackPaints() const { return m_fallbackPaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool paintNumber(QPainter &painter);
    bool canPaintNumber() const;
    bool learn(const QString &shown, const QString &pattern);
    void forget();

    bool m_fontKnown = false;
    int m_fontDpi = 0;
    bool m_tabular = false;
    QRawFont m_rawFont;
    QHash<QString, QList<QPointF>> m_places; // per pattern; empty: QLabel paints it
    CharacterGlyphs m_glyphs;
    int m_glyphPaints = 0;
    int m_fallbackPaints = 0;
};
