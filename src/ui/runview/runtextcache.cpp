/*
 * Returns a QStaticText prepared for the painter's current font and transform, kept by its string,
 * with bold texts stored apart under a '\1' prefix.
 */
#include "runtextcache.h"

#include <QPainter>

const QStaticText &RunTextCache::text(const QPainter &painter, const QString &string)
{
    const QFont &font = painter.font();
    // One cache for the face in its regular and bold weight (the heading's title).
    if (font.family() != m_font.family() || font.pointSizeF() != m_font.pointSizeF() ||
        font.pixelSize() != m_font.pixelSize()) {
        m_texts.clear();
        m_font = font;
    }
    // At 512 entries the whole table is emptied at once, with no single entry evicted.
    if (m_texts.size() >= kMostTexts) m_texts.clear();
    const QString key = font.bold() ? QLatin1Char('\1') + string : string;
    auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        QStaticText prepared(string);
        prepared.setTextFormat(Qt::PlainText);
        prepared.prepare(painter.transform(), font);
        found = m_texts.insert(key, prepared);
    }
    return *found;
}
