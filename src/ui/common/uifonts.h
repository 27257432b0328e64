// The faces the windows were drawn for, mapped onto fonts a Linux desktop has.
#pragma once

#include <QFont>

// Arial and MS Sans Serif become Liberation Sans, MS Serif Liberation Serif. Call once
// before any window is built (the application and every GUI test do).
void InstallFontSubstitutions();

struct FontSpec
{
    const char *family; // "Arial", "MS Sans Serif", "MS Serif"
    double points;
    bool bold = false;
};

// The face under the name of the font that stands in for it (after the substitutions above).
QFont MakeFont(const FontSpec &style);
