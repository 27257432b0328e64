// A printed PDF read back with pdftotext -bbox: page sizes and every word with its box, in points.
#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct PdfWord
{
    int page = 0; // 1-based
    QRectF box;
    QString text;
};

struct PdfText
{
    QList<QSizeF> pages;
    QList<PdfWord> words;
    QString error; // set when the file could not be read

    // The words of one page, in reading order.
    QList<PdfWord> wordsOn(int page) const;
    // First word with this text on the page, or a word with an empty text.
    PdfWord find(int page, const QString &text) const;
    // All words of the page joined by blanks.
    QString pageText(int page) const;
};

PdfText ReadPdfText(const QString &path);
