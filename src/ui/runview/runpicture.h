// The run view saved as a picture, as the window shows it but without the pointer and its readout:
// heading (title, type, unit, time span), plot and statistics, as a PNG image at the screen's
// scale or an SVG drawing of lines and texts (texts kept as text).
#pragma once

#include <QByteArray>
#include <QFont>
#include <QSize>

class RunViewModel;

QByteArray RunViewPng(const RunViewModel &model, const QSize &size, const QFont &font,
                      qreal devicePixelRatio = 1);
QByteArray RunViewSvg(const RunViewModel &model, const QSize &size, const QFont &font);
