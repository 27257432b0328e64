#include "runpicture.h"

#include "runpainter.h"
#include "runtextcache.h"

#include "core/runviewtexts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgGenerator>

namespace {

void Paint(QPainter &painter, const RunViewModel &model, const QSize &size, const QFont &font)
{
    painter.setFont(font);
    painter.fillRect(QRect(QPoint(), size), QGuiApplication::palette().window());
    // Laid out as in the window, the pointer's readout line left empty.
    RunPaintExtras extras;
    extras.readout = true;
    // A picture of pixels is drawn as the window is; a drawing keeps every line a line and
    // every text a text.
    QImage plot;
    RunTextCache texts;
    if (painter.device()->devType() == QInternal::Image) {
        extras.plotBuffer = &plot;
        extras.texts = &texts;
    }
    PaintRunView(painter, model, QRect(QPoint(), size), extras);
}

} // namespace

QByteArray RunViewPng(const RunViewModel &model, const QSize &size, const QFont &font,
                      qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    Paint(painter, model, size, font);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray RunViewSvg(const RunViewModel &model, const QSize &size, const QFont &font)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(), size));
    // Texts sized as on the screen the view was drawn for.
    svg.setResolution(96);
    svg.setTitle(RunTitle(model));
    svg.setDescription(RunSubtitle(model));
    QPainter painter(&svg);
    Paint(painter, model, size, font);
    painter.end();
    return bytes;
}
