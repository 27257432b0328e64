/*
 * Implements the canvas with a QPainter on a high-resolution QPrinter that always writes PDF.
 * begin picks the output file: the given path, or for the default printer a job.pdf in a fresh
 * temporary directory. It then sets A4 with margins and scales the painter so one unit is one
 * twip. The draw calls share the painter's pen, font and the ascent stored by setFont. end
 * finishes the PDF and, for a queue, submits it through CUPS functions loaded on first use, then
 * drops the spool directory. fail keeps only the first error, which errorText returns.
 */
#include "qprintercanvas.h"

#include "core/usertexts.h"

#include <cups/cups.h>
#include <QFile>
#include <QFontMetricsF>
#include <QLibrary>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr int kLineWidth = 10; // twips: half a point, visible on paper and on screen

} // namespace

std::unique_ptr<QPrinterCanvas> QPrinterCanvas::forDefaultPrinter(const QString &jobTitle)
{
    // The output path stays empty until begin puts it in the spool directory.
    return std::unique_ptr<QPrinterCanvas>(new QPrinterCanvas(QString(), jobTitle, true));
}

std::unique_ptr<QPrinterCanvas> QPrinterCanvas::forPdfFile(const QString &path)
{
    return std::unique_ptr<QPrinterCanvas>(new QPrinterCanvas(path, QString(), false));
}

QPrinterCanvas::QPrinterCanvas(const QString &outputPath, const QString &jobTitle, bool toQueue)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_outputPath(outputPath),
      m_jobTitle(jobTitle), m_toQueue(toQueue)
{
}

QPrinterCanvas::~QPrinterCanvas()
{
    // A document still open at destruction is dropped, never finished.
    if (m_painter.isActive()) abort();
}

bool QPrinterCanvas::fail(const QString &why)
{
    // Only the first error is kept, so later failures do not replace its message.
    if (m_error.isEmpty()) m_error = why;
    return false;
}

bool QPrinterCanvas::begin(Orientation orientation)
{
    if (m_toQueue) {
        // With no default, Qt would quietly take the first queue it finds.
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull()) return fail(UserText::kNoDefaultPrinter);
        m_destination = target.printerName();
        // A new spool directory for each document; resetting m_spool deletes it together with
        // job.pdf.
        m_spool = std::make_unique<QTemporaryDir>();
        if (!m_spool->isValid()) return fail(m_spool->errorString());
        m_outputPath = m_spool->filePath(QStringLiteral("job.pdf"));
    }
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(m_outputPath);
    m_printer->setDocName(m_jobTitle);
    const QPageLayout layout(
        QPageSize(QPageSize::A4),
        orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
    if (!m_printer->setPageLayout(layout)) return fail(UserText::kNoA4);
    if (!m_painter.begin(m_printer.get())) return fail(UserText::kDocumentNotStarted);
    // This maps twips to device pixels. At 1200 dpi one twip is 1200 / 1440 ≈ 0.83 pixels, so x =
    // 1440 lands one inch into the printable area.
    m_painter.scale(m_printer->logicalDpiX() / kTwipsPerInch,
                    m_printer->logicalDpiY() / kTwipsPerInch);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    // This forces the first setFont of each document to build its font, even if it matches the
    // last document's font.
    m_fontSet = false;
    // The pen is in twips after the scale, so it is 10 twips wide: half a point.
    m_painter.setPen(QPen(Qt::black, kLineWidth, Qt::SolidLine, Qt::FlatCap));
    return true;
}

bool QPrinterCanvas::setFont(const QString &family, int pointSize, bool bold)
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    // Rows set their font again and again; building it once keeps a page cheap.
    const QFont &current = m_painter.font();
    // The font is compared by its pixel size. A 10-point request is 200 pixels, so it matches a
    // font built by the same call.
    if (m_fontSet && current.family() == family && current.pixelSize() == pointSize * 20 &&
        current.bold() == bold)
        return true;
    m_fontSet = true;
    // Under the twips scale a pixel is a twip, and a point is 20 twips.
    QFont font(family);
    font.setPixelSize(pointSize * 20);
    font.setBold(bold);
    m_painter.setFont(font);
    // The ascent is in the same twip units; drawText adds it to move from a text's top to its
    // baseline.
    m_ascent = QFontMetricsF(font, m_printer.get()).ascent();
    return true;
}

int QPrinterCanvas::paperWidth() const
{
    const QPageLayout layout = m_printer->pageLayout();
    // fullRect includes the margins, so portrait A4 gives 8.27 inches × 1440 ≈ 11906 twips;
    // landscape gives the longer side.
    return qRound(layout.fullRect(QPageLayout::Inch).width() * kTwipsPerInch);
}

bool QPrinterCanvas::drawText(int x, int y, const QString &text)
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    // Qt places text by its baseline.
    m_painter.drawText(QPointF(x, y + m_ascent), text);
    return true;
}

bool QPrinterCanvas::drawLine(int x1, int y1, int x2, int y2, LineStyle style)
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    // Only the style changes; the pen keeps its colour and width. drawDot sets the style back to
    // solid for itself.
    QPen pen = m_painter.pen();
    pen.setStyle(style == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
    m_painter.setPen(pen);
    m_painter.drawLine(x1, y1, x2, y2);
    return true;
}

bool QPrinterCanvas::drawDot(int centreX, int centreY, int radius)
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    QPen pen = m_painter.pen();
    pen.setStyle(Qt::SolidLine);
    m_painter.setPen(pen);
    // The fill uses the pen colour so the dot matches lines in the current colour. The brush is
    // then cleared again.
    m_painter.setBrush(pen.color());
    m_painter.drawEllipse(QPoint(centreX, centreY), radius, radius);
    m_painter.setBrush(Qt::NoBrush);
    return true;
}

bool QPrinterCanvas::setColor(QRgb colour)
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    QPen pen = m_painter.pen();
    // Text also uses the pen, so the new colour applies to text as well.
    pen.setColor(QColor::fromRgb(colour));
    m_painter.setPen(pen);
    return true;
}

bool QPrinterCanvas::newPage()
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    if (!m_printer->newPage()) return fail(UserText::kPageNotStarted);
    return true;
}

bool QPrinterCanvas::end()
{
    if (!m_painter.isActive()) return fail(UserText::kDocumentNotOpen);
    if (!m_painter.end()) return fail(UserText::kDocumentNotFinished);
    // A PDF-file canvas is done once the painter has finished the file.
    if (!m_toQueue) return true;
    const bool queued = submitToQueue();
    // The spool directory is removed whether the queue took the job or not; cupsPrintFile2 has
    // already sent the file or failed by then.
    m_spool.reset();
    return queued;
}

namespace {

// The print system's library is loaded on the first print, not at start: it and what it pulls
// in (TLS, Kerberos, service discovery) would double the libraries the program loads before
// its window appears.
struct CupsCalls
{
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsPrintFile2) printFile2 = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    // Set only when the library loaded and all seven symbols resolved.
    bool loaded = false;
};

const CupsCalls &Cups()
{
    // The static is built once. A failed load is not retried while the program runs, and every
    // later print reports kNoCups.
    static const CupsCalls calls = [] {
        CupsCalls c;
        // Version 2 of the library, libcups.so.2.
        QLibrary library(QStringLiteral("cups"), 2);
        if (!library.load()) return c;
        const auto bind = [&library](auto &fn, const char *symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(library.resolve(symbol));
            return fn != nullptr;
        };
        // The && chain stops at the first missing symbol and leaves the rest null; loaded is then
        // false, so no pointer is called.
        c.loaded = bind(c.getNamedDest, "cupsGetNamedDest") &&
                   bind(c.lastErrorString, "cupsLastErrorString") &&
                   bind(c.lastError, "cupsLastError") && bind(c.addOption, "cupsAddOption") &&
                   bind(c.printFile2, "cupsPrintFile2") && bind(c.freeOptions, "cupsFreeOptions") &&
                   bind(c.freeDests, "cupsFreeDests");
        return c;
    }();
    return calls;
}

} // namespace

bool QPrinterCanvas::submitToQueue()
{
    const CupsCalls &cups = Cups();
    if (!cups.loaded) return fail(UserText::kNoCups);
    // "Office/Duplex" splits into name "Office" and instance "Duplex"; "Office" gives an empty
    // instance, which is passed as nullptr.
    const QByteArray name = m_destination.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray instance = m_destination.section(QLatin1Char('/'), 1).toLocal8Bit();
    cups_dest_t *dest = cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                          instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return fail(QString::fromLocal8Bit(cups.lastErrorString()));
    cups_option_t *options = nullptr;
    int optionCount = 0;
    // The destination's saved options are copied first. "media" is added last; cupsAddOption
    // replaces an existing value of the same name, so A4 wins.
    for (int i = 0; i < dest->num_options; ++i)
        optionCount =
            cups.addOption(dest->options[i].name, dest->options[i].value, optionCount, &options);
    optionCount = cups.addOption("media", "A4", optionCount, &options);
    // The answer of the queue is the truth: a queue that rejects jobs gives no job number.
    const int job =
        cups.printFile2(CUPS_HTTP_DEFAULT, dest->name, QFile::encodeName(m_outputPath).constData(),
                        m_jobTitle.toUtf8().constData(), optionCount, options);
    // The error text is read right after the print call, before the frees.
    const QString error = QString::fromLocal8Bit(cups.lastErrorString());
    cups.freeOptions(optionCount, options);
    cups.freeDests(1, dest);
    // IPP_STATUS_OK_CONFLICTING is the highest of the successful IPP statuses; anything above it
    // is an error even when a job number came back.
    if (job <= 0 || cups.lastError() > IPP_STATUS_OK_CONFLICTING) return fail(error);
    return true;
}

void QPrinterCanvas::abort()
{
    // Ending the painter closes the file before it is removed. For a queue, the spool reset
    // deletes job.pdf; for a PDF file the written file is removed. Before any begin for the
    // default printer, there is no file to remove.
    if (m_painter.isActive()) m_painter.end();
    m_spool.reset();
    if (!m_toQueue && !m_outputPath.isEmpty()) QFile::remove(m_outputPath);
}
