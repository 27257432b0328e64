#include "inkupdate.h"

#include "tabularnumbers.h"

#include <QCache>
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

QRect MeasureInk(const QFont &font, const QRect &room, int flags, const QString &text)
{
    const QFontMetricsF metrics(font);
    // Where the label's own text drawing puts the line, and the glyphs' ink on its baseline.
    const QRectF line = metrics.boundingRect(QRectF(room), flags, text);
    const QRectF ink =
        metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
    return ink.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

} // namespace

QRect TextInkRect(const QLabel *label, const QString &text)
{
    if (text.isEmpty()) return {};
    const QFont font = label->font();
    const QString fontKey = font.key();
    const QRect room = label->contentsRect();
    const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                      Qt::TextSingleLine;
    // Counts and readings change with every frame, and laying each new number out cost more than
    // the rest of its repaint. With tabular digits a number fits the box that holds its pattern
    // filled with any one digit, worked out once per pattern.
    QString pattern = NumberPattern(text);
    if (!pattern.isNull() && !HasTabularNumbers(font, fontKey)) pattern = QString();
    // Each text's box is needed twice, once new and once as the text it replaces: the layout
    // behind it is worth keeping for a while.
    static QCache<QString, QRect> known(256);
    const QString key =
        fontKey + QLatin1Char('|') + QString::number(room.width()) + QLatin1Char('x') +
        QString::number(room.height()) + QLatin1Char('+') + QString::number(room.x()) +
        QLatin1Char(',') + QString::number(room.y()) + QLatin1Char('|') + QString::number(flags) +
        QLatin1Char('|') + QString::number(label->logicalDpiY()) + QLatin1Char('|') +
        (pattern.isNull() ? QLatin1String("t:") + text : QLatin1String("n:") + pattern);
    if (const QRect *ink = known.object(key)) return *ink & label->rect();
    QRect box;
    if (!pattern.isNull()) {
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            box |= MeasureInk(font, room, flags, QString(pattern).replace(u'#', QChar(digit)));
    } else {
        box = MeasureInk(font, room, flags, text);
    }
    known.insert(key, new QRect(box));
    return box & label->rect();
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
