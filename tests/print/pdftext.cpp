/*
 * Runs pdftotext -bbox on a PDF and reads its HTML output with a single regular expression,
 * turning it into page sizes and words with their boxes. Each word's page is the number of page
 * tags seen so far. PdfText's lookups then filter the word list by page.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

QList<PdfWord> PdfText::wordsOn(int page) const
{
    QList<PdfWord> out;
    // Words keep the order in which pdftotext wrote them.
    for (const PdfWord &w : words)
        if (w.page == page) out.append(w);
    return out;
}

PdfWord PdfText::find(int page, const QString &text) const
{
    for (const PdfWord &w : words)
        if (w.page == page && w.text == text) return w;
    // When nothing matches, a default PdfWord comes back: page 0, an empty box and empty text.
    return {};
}

QString PdfText::pageText(int page) const
{
    QStringList texts;
    for (const PdfWord &w : wordsOn(page))
        texts << w.text;
    return texts.join(QLatin1Char(' '));
}

PdfText ReadPdfText(const QString &path)
{
    PdfText out;
    QProcess tool;
    // The "-" argument sends the output to standard output instead of a file.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // A timeout after 60 s, or a non-zero exit, leaves pages and words empty and sets the error.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
        out.error = QStringLiteral("pdftotext failed: ") +
                    QString::fromLocal8Bit(tool.readAllStandardError());
        return out;
    }
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 is filled only by the page alternative, so a non-empty group 1 marks a page tag.
        if (!m.captured(1).isEmpty()) {
            out.pages.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
            continue;
        }
        PdfWord w;
        // This is read after that page was appended, so words of the first page get 1.
        w.page = static_cast<int>(out.pages.size());
        w.box = QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()));
        QString text = m.captured(7);
        // Undoes the four entity escapes pdftotext writes in word text.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        w.text = text;
        out.words.append(w);
    }
    return out;
}
