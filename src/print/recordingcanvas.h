// A canvas that keeps every operation with the font in use, so tests read a report's layout.
#pragma once

#include "printcanvas.h"

#include <QList>
#include <QString>

class RecordingCanvas final : public PrintCanvas
{
public:
    enum class Kind
    {
        Text,
        Line,
        Dot
    };
    struct Item
    {
        Kind kind = Kind::Text;
        int page = 1;
        int x = 0;
        int y = 0;
        int x2 = 0; // line end; dot radius in x2
        int y2 = 0;
        LineStyle style = LineStyle::Solid;
        QString text;
        QString family;
        int pointSize = 0;
        bool bold = false;
        QRgb colour = 0xff000000;
    };

    bool begin(Orientation orientation) override;
    bool setFont(const QString &family, int pointSize, bool bold) override;
    int paperWidth() const override { return m_paperWidth; }
    bool drawText(int x, int y, const QString &text) override;
    bool drawLine(int x1, int y1, int x2, int y2, LineStyle style) override;
    bool drawDot(int centreX, int centreY, int radius) override;
    bool setColor(QRgb colour) override;
    bool newPage() override;
    bool end() override;
    void abort() override { m_aborted = true; }

    // Operation number `n` (counting from 1, every call above) fails, and all after it.
    int failAtOperation = 0;

    QList<Item> items;
    int pages() const { return m_pages; }
    bool began() const { return m_began; }
    bool ended() const { return m_ended; }
    bool aborted() const { return m_aborted; }
    Orientation orientation() const { return m_orientation; }

    // The items of one page, of one kind.
    QList<Item> itemsOn(int page, Kind kind) const;
    QList<Item> ofKind(Kind kind) const;

private:
    bool step();

    int m_paperWidth = 11906; // A4
    int m_operations = 0;
    int m_pages = 0;
    bool m_began = false;
    bool m_ended = false;
    bool m_aborted = false;
    Orientation m_orientation = Orientation::Portrait;
    QString m_family;
    int m_pointSize = 0;
    bool m_bold = false;
    QRgb m_colour = 0xff000000;
};
