// The run view's texts laid out once and drawn from then on as prepared glyph runs
// (QStaticText), kept by their string: a live refresh draws some fifty texts, most of them the
// same as the refresh before. Bounded; emptied when the font changes.
#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;

class RunTextCache
{
public:
    static constexpr qsizetype kMostTexts = 512;

    // The text laid out in the painter's font.
    const QStaticText &text(const QPainter &painter, const QString &string);

private:
    QFont m_font;
    QHash<QString, QStaticText> m_texts;
};
