// The printer operations the two reports use, so their layouts can be drawn on paper, on a PDF
// file or on a recording for tests. Positions are twips from the printable area's top-left.
#pragma once

#include <QColor>
#include <QString>

class PrintCanvas
{
public:
    enum class Orientation
    {
        Portrait,
        Landscape
    };
    enum class LineStyle
    {
        Solid,
        Dotted
    };

    virtual ~PrintCanvas() = default;

    // Starts the document on A4 paper. Every operation returns false when the printer failed;
    // the report then stops at once.
    virtual bool begin(Orientation orientation) = 0;
    virtual bool setFont(const QString &family, int pointSize, bool bold) = 0;
    // Paper width in twips, as the printer reports it.
    virtual int paperWidth() const = 0;
    // Text placed by the top-left corner of its first line.
    virtual bool drawText(int x, int y, const QString &text) = 0;
    virtual bool drawLine(int x1, int y1, int x2, int y2, LineStyle style) = 0;
    // A filled circle.
    virtual bool drawDot(int centreX, int centreY, int radius) = 0;
    // The colour of the lines, dots and texts drawn next; black at the start of a document.
    virtual bool setColor(QRgb colour)
    {
        Q_UNUSED(colour);
        return true;
    }
    virtual bool newPage() = 0;
    // Finishes the document and hands it to the printer; false when the printer refused it.
    virtual bool end() = 0;
    // Drops the document: nothing of it reaches the printer.
    virtual void abort() = 0;
    // Why the last operation failed, for the log.
    virtual QString errorText() const { return {}; }
};

// How a report run ended.
enum class ReportOutcome
{
    Printed,
    Failed,
    Cancelled
};
