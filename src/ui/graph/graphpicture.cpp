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

} // namespace

QByteArray GraphPicturePng(GraphForm &graph)
{
    const ReadoutHidden hidden(graph);
    const QPixmap picture = graph.grab(kGraphPictureRect);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QByteArray GraphPictureSvg(GraphForm &graph)
{
    const ReadoutHidden hidden(graph);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(kGraphPictureRect.size());
    svg.setViewBox(QRect(QPoint(), kGraphPictureRect.size()));
    svg.setTitle(graph.windowTitle());
    QPainter painter(&svg);
    graph.render(&painter, QPoint(), QRegion(kGraphPictureRect),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return bytes;
}
