// Builds a window's labels from its element table, so the code reads like the table.
#pragma once

#include "uifonts.h"

#include <array>
#include <QColor>
#include <QLabel>
#include <span>

struct LabelSpec
{
    const char *name; // objectName
    int left, top, width, height;
    const char *text; // UTF-8
    FontSpec font;
    QColor color; // text colour; invalid: the palette's text colour
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool visible = true;
    QColor background = QColor(); // invalid: transparent
    bool fitsText = false;        // the label takes the size of its caption
    bool border = false;          // flat one-pixel black border
    bool bigReading = false;      // a large text rewritten every frame: a ReadingLabel
};

QLabel *MakeLabel(QWidget *parent, const LabelSpec &entry);
void MakeLabels(QWidget *parent, std::span<const LabelSpec> entries);

// The three numbers under a chart: the page start, +49 and +99.
void SetPageNumbers(const std::array<QLabel *, 3> &labels, int pageStart);
