// Artwork of the data table window, drawn in code: the panel background and the tool bar icons.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

// The whole panel (438 x 600): light blue bands, dark blue frames round the tool strip, the
// table and the clock.
void PaintTableBackground(QPainter &painter, const QSize &size);

// The tool bar's picture list: 16 x 16 images in list order (a new page, a floppy disk, a
// spreadsheet grid, a printer); an index outside 0..3 gives a null pixmap.
inline constexpr int kToolbarIconCount = 4;
QPixmap ToolbarIcon(int index);
// Key of each image of the list ("New", "Save", none, "Print").
QString ToolbarIconKey(int index);
