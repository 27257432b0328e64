// The canvas on real paper: QPrinter renders the document as PDF; for the default printer it is
// handed to the CUPS queue at end(), so a cancelled or failed report never leaves a half job.
#pragma once

#include "printcanvas.h"

#include <memory>
#include <QFont>
#include <QPainter>
#include <QString>

class QPrinter;
class QTemporaryDir;

class QPrinterCanvas final : public PrintCanvas
{
public:
    // Prints on the system's default printer; `jobTitle` names the job in the queue.
    static std::unique_ptr<QPrinterCanvas> forDefaultPrinter(const QString &jobTitle);
    // Writes a PDF file and queues nothing; a dropped document leaves no file.
    static std::unique_ptr<QPrinterCanvas> forPdfFile(const QString &path);
    ~QPrinterCanvas() override;

    bool begin(Orientation orientation) override;
    bool setFont(const QString &family, int pointSize, bool bold) override;
    int paperWidth() const override;
    bool drawText(int x, int y, const QString &text) override;
    bool drawLine(int x1, int y1, int x2, int y2, LineStyle style) override;
    bool drawDot(int centreX, int centreY, int radius) override;
    bool setColor(QRgb colour) override;
    bool newPage() override;
    bool end() override;
    void abort() override;
    QString errorText() const override { return m_error; }

    // Margin around the printable area on every side, in points (a desk printer's usual 1/4").
    static constexpr double kMarginPoints = 18.0;

private:
    QPrinterCanvas(const QString &outputPath, const QString &jobTitle, bool toQueue);
    bool fail(const QString &why);
    bool submitToQueue();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTemporaryDir> m_spool; // the rendered document before it is queued
    QPainter m_painter;
    QString m_outputPath;
    QString m_jobTitle;
    QString m_destination; // queue name, instance after a '/'
    QString m_error;
    bool m_toQueue = false;
    bool m_fontSet = false;
    double m_ascent = 0;
};
