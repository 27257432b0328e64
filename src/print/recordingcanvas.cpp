/*
 * Records each drawing call as an Item tagged with the current page, colour and font, so tests can
 * read a layout back. Every operation passes through step, which counts calls and lets a test make
 * the nth call and all later calls fail. A failing call returns before it records anything. begin
 * sets the page to 1 and the colour to black, but it keeps the items and the operation count.
 * abort only sets a flag.
 */
#include "recordingcanvas.h"

bool RecordingCanvas::step()
{
    ++m_operations;
    // With failAtOperation 0 or below, nothing fails. With 3, calls 1 and 2 succeed and call 3
    // onward return false.
    return failAtOperation <= 0 || m_operations < failAtOperation;
}

bool RecordingCanvas::begin(Orientation orientation)
{
    if (!step()) return false;
    m_began = true;
    // m_pages starts at 0, so items drawn before begin carry page 0.
    m_pages = 1;
    m_orientation = orientation;
    m_colour = 0xff000000;
    return true;
}

bool RecordingCanvas::setFont(const QString &family, int pointSize, bool bold)
{
    if (!step()) return false;
    m_family = family;
    m_pointSize = pointSize;
    m_bold = bold;
    return true;
}

bool RecordingCanvas::drawText(int x, int y, const QString &text)
{
    if (!step()) return false;
    Item item;
    item.kind = Kind::Text;
    item.page = m_pages;
    item.x = x;
    item.y = y;
    item.text = text;
    item.colour = m_colour;
    item.family = m_family;
    item.pointSize = m_pointSize;
    item.bold = m_bold;
    items.append(item);
    return true;
}

bool RecordingCanvas::drawLine(int x1, int y1, int x2, int y2, LineStyle style)
{
    if (!step()) return false;
    Item item;
    item.kind = Kind::Line;
    item.page = m_pages;
    item.x = x1;
    item.y = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.style = style;
    item.colour = m_colour;
    items.append(item);
    return true;
}

bool RecordingCanvas::drawDot(int centreX, int centreY, int radius)
{
    if (!step()) return false;
    Item item;
    item.kind = Kind::Dot;
    item.page = m_pages;
    item.x = centreX;
    item.y = centreY;
    // A dot's radius is kept in x2; y2 stays 0.
    item.x2 = radius;
    item.colour = m_colour;
    items.append(item);
    return true;
}

bool RecordingCanvas::setColor(QRgb colour)
{
    if (!step()) return false;
    m_colour = colour;
    return true;
}

bool RecordingCanvas::newPage()
{
    if (!step()) return false;
    // Items drawn after this carry the new page number.
    ++m_pages;
    return true;
}

bool RecordingCanvas::end()
{
    if (!step()) return false;
    m_ended = true;
    return true;
}

QList<RecordingCanvas::Item> RecordingCanvas::itemsOn(int page, Kind kind) const
{
    QList<Item> out;
    for (const Item &item : items)
        if (item.page == page && item.kind == kind) out.append(item);
    return out;
}

QList<RecordingCanvas::Item> RecordingCanvas::ofKind(Kind kind) const
{
    QList<Item> out;
    for (const Item &item : items)
        if (item.kind == kind) out.append(item);
    return out;
}
