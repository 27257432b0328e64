#include "inkupdate.h"

#include "plainlabel.h"
#include "tabularnumbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Antialiasing reaches a pixel past the glyphs' outline box; one more for rounding.
constexpr int kInkMargin = 2;

bool PaintsOnlyItsText(const QLabel *label)
{
    return DrawsPlainCaption(label) && !label->autoFillBackground();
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

// Where a label draws: its font, room, alignment and resolution, as a cache key.
struct Placement
{
    QFont font;
    QString fontKey;
    QRect room;
    int flags = 0;
    int dpi = 0;
    QString key;

    Placement(const QFont &labelFont, const QRect &labelRoom, int labelFlags, int labelDpi)
        : font(labelFont), fontKey(font.key()), room(labelRoom), flags(labelFlags), dpi(labelDpi)
    {
        key = fontKey + QLatin1Char('|') + QString::number(room.width()) + QLatin1Char('x') +
              QString::number(room.height()) + QLatin1Char('+') + QString::number(room.x()) +
              QLatin1Char(',') + QString::number(room.y()) + QLatin1Char('|') +
              QString::number(flags) + QLatin1Char('|') + QString::number(dpi) + QLatin1Char('|');
    }
};

// What the ink updates of one window have learnt, kept by the window and gone with it: the
// placements its labels draw at, the ink boxes of texts and number patterns there, and which
// fonts have tabular numbers.
class InkCache : public QObject
{
public:
    static InkCache &of(const QWidget *widget)
    {
        QWidget *window = widget->window();
        if (QObject *found = window->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly))
            return *static_cast<InkCache *>(found);
        return *new InkCache(window);
    }

    QList<Placement> placements;
    QCache<QString, QList<QRect>> characterInk{64};
    QCache<QString, QRect> textInk{256};

    bool tabular(const Placement &at)
    {
        const auto found = m_tabular.constFind(at.fontKey);
        if (found != m_tabular.constEnd()) return *found;
        return *m_tabular.insert(at.fontKey, HasTabularNumbers(at.font));
    }

private:
    static inline const QString kName = QStringLiteral("vantrel-ink-cache");
    explicit InkCache(QWidget *window) : QObject(window) { setObjectName(kName); }
    QHash<QString, bool> m_tabular;
};

// A label's placement. Naming the whole font for the key cost more than the rest of a count's
// update, so the few placements in use are kept and found again by comparing their parts.
Placement PlacementOf(const QLabel *label)
{
    QList<Placement> &known = InkCache::of(label).placements;
    const QFont font = label->font();
    const QRect room = label->contentsRect();
    const int flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
                      Qt::TextSingleLine;
    const int dpi = label->logicalDpiY();
    for (const Placement &at : std::as_const(known))
        if (at.room == room && at.flags == flags && at.dpi == dpi && at.font == font) return at;
    constexpr qsizetype kMostKept = 32;
    if (known.size() >= kMostKept) known.removeFirst();
    known.append(Placement(font, room, flags, dpi));
    return known.constLast();
}

// Per character of a number pattern, the box its ink can reach whatever digit stands there.
QList<QRect> CharacterInk(InkCache &cache, const Placement &at, const QString &pattern)
{
    QCache<QString, QList<QRect>> &known = cache.characterInk;
    const QString key = at.key + pattern;
    if (const QList<QRect> *boxes = known.object(key)) return *boxes;
    const QFontMetricsF metrics(at.font);
    const QRectF line =
        metrics.boundingRect(QRectF(at.room), at.flags, QString(pattern).replace(u'#', u'0'));
    const qreal baseline = line.top() + metrics.ascent();
    qreal x = line.left();
    QList<QRect> boxes;
    for (const QChar c : pattern) {
        QRectF ink;
        if (c == u'#') {
            for (char16_t digit = u'0'; digit <= u'9'; ++digit)
                ink |= metrics.tightBoundingRect(QString(QChar(digit)));
        } else {
            ink = metrics.tightBoundingRect(QString(c));
        }
        boxes.append(ink.isEmpty()
                         ? QRect()
                         : ink.translated(x, baseline)
                               .toAlignedRect()
                               .adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin));
        x += metrics.horizontalAdvance(c == u'#' ? QChar(u'0') : c);
    }
    known.insert(key, new QList<QRect>(boxes));
    return boxes;
}

// Where a number changed when it keeps its pattern: only the characters that differ. Null when
// the two are not numbers of one pattern in a tabular font.
std::optional<QRect> ChangedNumberInk(const QLabel *label, const QString &before,
                                      const QString &after)
{
    if (before.size() != after.size() || before.isEmpty()) return std::nullopt;
    const QString pattern = NumberPattern(after);
    if (pattern.isNull() || NumberPattern(before) != pattern) return std::nullopt;
    const Placement at = PlacementOf(label);
    InkCache &cache = InkCache::of(label);
    if (!cache.tabular(at)) return std::nullopt;
    const QList<QRect> boxes = CharacterInk(cache, at, pattern);
    QRect changed;
    for (qsizetype i = 0; i < after.size(); ++i)
        if (before[i] != after[i]) changed |= boxes[i];
    return changed & label->rect();
}

// Sets a widget's text with the whole-widget repaint the setter asks for held back; the
// attribute is the one setUpdatesEnabled sets, without the full repaint it adds when updates
// come back on. False when updates were held already, so the caller repaints nothing either.
template <typename Widget> bool SetTextHoldingRepaint(Widget *widget, const QString &text)
{
    const bool held = widget->testAttribute(Qt::WA_UpdatesDisabled);
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    widget->setText(text);
    widget->setAttribute(Qt::WA_UpdatesDisabled, held);
    return !held;
}

// The contents room a line edit clips its text to, before its text margins: the style's, for
// the option QLineEdit gives its style.
QRect BoxTextRoom(const QLineEdit *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
}

} // namespace

QRect TextInkRect(const QLabel *label, const QString &text)
{
    if (text.isEmpty()) return {};
    const Placement at = PlacementOf(label);
    InkCache &cache = InkCache::of(label);
    // Counts and readings change with every frame, and laying each new number out cost more than
    // the rest of its repaint. With tabular digits a number fits the box that holds its pattern
    // filled with any one digit, worked out once per pattern.
    QString pattern = NumberPattern(text);
    if (!pattern.isNull() && !cache.tabular(at)) pattern = QString();
    // Each text's box is needed twice, once new and once as the text it replaces: the layout
    // behind it is worth keeping for a while.
    QCache<QString, QRect> &known = cache.textInk;
    const QString key =
        at.key + (pattern.isNull() ? QLatin1String("t:") + text : QLatin1String("n:") + pattern);
    if (const QRect *ink = known.object(key)) return *ink & label->rect();
    QRect box;
    if (!pattern.isNull()) {
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            box |= MeasureInk(at.font, at.room, at.flags,
                              QString(pattern).replace(u'#', QChar(digit)));
    } else {
        box = MeasureInk(at.font, at.room, at.flags, text);
    }
    known.insert(key, new QRect(box));
    return box & label->rect();
}

void SetTextInInk(QLabel *label, const QString &text)
{
    if (label->text() == text) return;
    if (!RepaintsOnlyInk(label)) {
        label->setText(text);
        return;
    }
    const QString old = label->text();
    if (!SetTextHoldingRepaint(label, text)) return;
    // A reading that moves by a digit repaints that digit, not the whole number.
    const std::optional<QRect> changed = ChangedNumberInk(label, old, text);
    label->update(changed ? *changed : TextInkRect(label, old).united(TextInkRect(label, text)));
}

bool RepaintsOnlyInk(const QLabel *label)
{
    return label->isVisible() && PaintsOnlyItsText(label);
}

void SetBoxTextInInk(QLineEdit *box, const QString &text)
{
    const QString old = box->text();
    if (old == text) return;
    // The text stands left in the box, after the frame, the text margins and the box's own
    // margin of two pixels; a bound past all of them (the style's frame is at most a few
    // pixels) keeps the strip safe without asking the style.
    constexpr int kTextStartsBefore = 8;
    const QFontMetricsF metrics(box->font());
    const int textLeft = box->textMargins().left() + kTextStartsBefore;
    // Measuring both texts lays each out, which cost as much as the new text itself; a text of
    // the font's own Latin characters is never wider than its widest one times their number.
    const auto plainLatin = [](const QString &s) {
        return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const bool latin = plainLatin(old) && plainLatin(text);
    const qreal widest =
        latin ? metrics.maxWidth() * qreal(std::max(old.size(), text.size()))
              : std::max(metrics.horizontalAdvance(old), metrics.horizontalAdvance(text));
    const int right = textLeft + int(std::ceil(widest)) + kInkMargin + 1;
    const bool simple = box->isVisible() && !box->hasFocus() && !old.isEmpty() && !text.isEmpty() &&
                        box->echoMode() == QLineEdit::Normal &&
                        (box->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
                        box->layoutDirection() == Qt::LeftToRight && !text.isRightToLeft() &&
                        !old.isRightToLeft() && right + kTextStartsBefore < box->width();
    if (!simple) {
        box->setText(text);
        return;
    }
    // Inside the room QLineEdit clips its text to, and for Latin text in the line it centres
    // there (a pixel more each side for antialiasing): the frame around it is left as it stands.
    QRect room = BoxTextRoom(box).marginsRemoved(box->textMargins());
    if (latin && (box->alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter) {
        const int line = box->fontMetrics().height();
        const int top = room.y() + (room.height() - line + 1) / 2;
        room &= QRect(room.x(), top - 1, room.width(), line + 2);
    }
    if (SetTextHoldingRepaint(box, text)) box->update(QRect(0, 0, right, box->height()) & room);
}
