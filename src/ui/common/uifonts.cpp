#include "uifonts.h"

#include <QFontDatabase>

void InstallFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Serif"), QStringLiteral("Liberation Serif"));
}

QFont MakeFont(const FontSpec &style)
{
    // Asked for by the name the font database holds: a name it lacks is first looked up in
    // vain, with a fallback list worked out for it, for every face before the substitute.
    QFont font(QFont::substitute(QString::fromLatin1(style.family)));
    font.setPointSizeF(style.points);
    font.setBold(style.bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
