/*
 * Builds PNG and SVG pictures of the graph window's plot region under a caption band, on a 768 x
 * 550 canvas (526 plus the 24-pixel band). Each function hides the cursor readout for its whole
 * run through ReadoutHidden, paints the caption at the top and puts the plot below it. The PNG
 * grabs the widget's pixels; the SVG renders the widget into an SVG generator.
 */
#include "graphpicture.h"

#include "graphform.h"

#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

namespace {

// The readout follows the pointer, which stands on the menu that asked for the picture.
class ReadoutHidden
{
public:
    explicit ReadoutHidden(GraphForm &graph)
        : m_area(graph.drawingArea()), m_was(!m_area->isHidden())
    {
        m_area->hide();
    }
    ~ReadoutHidden() { m_area->setVisible(m_was); }
    ReadoutHidden(const ReadoutHidden &) = delete;
    ReadoutHidden &operator=(const ReadoutHidden &) = delete;

private:
    QWidget *m_area;
    bool m_was;
};

QSize PictureSize()
{
    return kGraphPictureRect.size() + QSize(0, kGraphCaptionHeight);
}

// The caption band on the window's own background, its text in the window's font.
void DrawCaption(QPainter &painter, const GraphForm &graph, const QString &caption)
{
    const QRect band(0, 0, kGraphPictureRect.width(), kGraphCaptionHeight);
    painter.fillRect(band, graph.palette().window());
    painter.setPen(graph.palette().windowText().color());
    painter.setFont(graph.font());
    painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
}

} // namespace

QByteArray GraphPicturePng(GraphForm &graph, const QString &caption)
{
    const ReadoutHidden hidden(graph);
    const QPixmap plot = graph.grab(kGraphPictureRect);
    // The canvas is allocated in device pixels (at ratio 2 that is 1536 x 1100) and then told its
    // ratio, so the drawing below stays in window coordinates. The band and the plot together
    // cover every pixel, so the canvas needs no clearing.
    QPixmap picture(PictureSize() * plot.devicePixelRatio());
    picture.setDevicePixelRatio(plot.devicePixelRatio());
    QPainter painter(&picture);
    DrawCaption(painter, graph, caption);
    painter.drawPixmap(0, kGraphCaptionHeight, plot);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QByteArray GraphPictureSvg(GraphForm &graph, const QString &caption)
{
    const ReadoutHidden hidden(graph);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(PictureSize());
    svg.setViewBox(QRect(QPoint(), PictureSize()));
    svg.setTitle(graph.windowTitle());
    svg.setDescription(caption);
    QPainter painter(&svg);
    DrawCaption(painter, graph, caption);
    // render maps the source region's top-left to the target offset, so the plot lands directly
    // under the band.
    graph.render(&painter, QPoint(0, kGraphCaptionHeight), QRegion(kGraphPictureRect),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Ending the painter finishes the SVG document in the buffer before its bytes are returned.
    painter.end();
    return bytes;
}
