#include "inkupdate.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>

namespace {

// Antialiasing reaches a pixel past the glyphs' outline box; one more for rounding.
constexpr int kInkMargin = 2;

bool PaintsOnlyItsText(const QLabel *label)
{
    return label->frameWidth() == 0 && label->margin() == 0 && label->indent() <= 0 &&
           !label->wordWrap() && label->textFormat() == Qt::PlainText &&
           !label->autoFillBackground() && label->pixmap().isNull();
}

} // namespace

QRect TextInkRect(const QLabel *label, const QString &text)
{
    if (text.isEmpty()) return {};
    const QFontMetricsF metrics(label->font());
    const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                      Qt::TextSingleLine;
    // Where the label's own text drawing puts the line, and the glyphs' ink on its baseline.
    const QRectF line = metrics.boundingRect(QRectF(label->contentsRect()), flags, text);
    const QRectF ink =
        metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
    return ink.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin) &
           label->rect();
}

void SetTextInInk(QLabel *label, const QString &text)
{
    if (label->text() == text) return;
    if (!label->isVisible() || !PaintsOnlyItsText(label)) {
        label->setText(text);
        return;
    }
    const QRect before = TextInkRect(label, label->text());
    // The whole-label repaint setText asks for is held back; the attribute is the one
    // setUpdatesEnabled sets, without the full repaint it adds when updates come back on.
    const bool held = label->testAttribute(Qt::WA_UpdatesDisabled);
    label->setAttribute(Qt::WA_UpdatesDisabled, true);
    label->setText(text);
    label->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (held) return;
    label->update(before.united(TextInkRect(label, text)));
}
