// The run view drawn on any painter, the window's and the pictures' alike: a heading (title,
// type, unit, the stretch shown and its span), the plot with its axes, ticks, legend and both
// traces, and the statistics of the stretch shown or selected. It reads the model and writes
// nothing.
#pragma once

#include "core/runfigure.h"

#include <optional>
#include <QColor>
#include <QRect>
#include <QString>

class QFontMetrics;
class QImage;
class RunTextCache;
class QPainter;
class RunViewModel;

inline const QColor kMainTraceColour = QColor::fromRgb(kRunTraceColours[0]);
inline const QColor kSecondTraceColour = QColor::fromRgb(kRunTraceColours[1]);

struct RunViewGeometry
{
    QRect heading;
    QRect plot;
    QRect statistics;
    QRect readout; // empty where there is none
};

// Where each part goes in `area` for text of these metrics.
RunViewGeometry RunViewGeometryFor(const QRect &area, const QFontMetrics &metrics, bool readout);

struct RunPaintExtras
{
    std::optional<int> pointerX;     // the pointer's line, in the painter's coordinates
    std::optional<QRect> rubberBand; // the rectangle being dragged
    QString status;                  // said in the plot instead of "No readings" (a file read)
    bool readout = false;            // a line for the pointer's readout
    // Where the plot is drawn before it is copied in (kept by the caller from paint to paint);
    // none: straight onto the painter, as a drawing needs.
    QImage *plotBuffer = nullptr;
    // Texts kept laid out from paint to paint (the window's); none: laid out each time.
    RunTextCache *texts = nullptr;
};

// The view's heading title: the log's, or the name of the file shown.
QString RunViewTitle(const RunViewModel &model);

void PaintRunView(QPainter &painter, const RunViewModel &model, const QRect &area,
                  const RunPaintExtras &extras = {});

// What the pointer at plot x points at: the nearest reading's place and both values.
QString PointerReadout(const RunViewModel &model, const QRect &plot, int x);
