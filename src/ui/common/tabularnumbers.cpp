#include "tabularnumbers.h"

#include <QFont>
#include <QFontMetricsF>

namespace {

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
    bool tabular = digit > 0;
    for (char16_t d = u'1'; tabular && d <= u'9'; ++d)
        tabular = metrics.horizontalAdvance(QChar(d)) == digit;
    for (const QChar a : kNumberCharacters)
        for (const QChar b : kNumberCharacters)
            if (tabular)
                tabular = metrics.horizontalAdvance(QString(a) + b) ==
                          metrics.horizontalAdvance(a) + metrics.horizontalAdvance(b);
    return tabular;
}

bool CharacterGlyphs::learn(const QString &text, const QList<quint32> &glyphs)
{
    if (!m_usable || glyphs.size() != text.size()) return false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const auto known = m_glyphs.constFind(text[k]);
        if (known != m_glyphs.constEnd() && *known != glyphs[k]) {
            m_usable = false;
            m_glyphs.clear();
            return false;
        }
    }
    for (qsizetype k = 0; k < text.size(); ++k)
        m_glyphs.insert(text[k], glyphs[k]);
    return true;
}

QList<quint32> CharacterGlyphs::glyphsOf(const QString &text) const
{
    if (!m_usable) return {};
    QList<quint32> glyphs(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const auto known = m_glyphs.constFind(text[k]);
        if (known == m_glyphs.constEnd()) return {};
        glyphs[k] = *known;
    }
    return glyphs;
}

void CharacterGlyphs::clear()
{
    m_glyphs.clear();
    m_usable = true;
}
