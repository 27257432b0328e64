/*
 * Builds QLabels, or ReadingLabels for rows marked as big readings, from LabelSpec rows and places
 * them on the parent, which owns them. Every label gets plain, unwrapped text. A row with no
 * background colour makes its label translucent and unfilled, so it paints only its glyphs. A
 * fit-to-text label that starts visible is sized at once; a hidden one is sized at its first show,
 * through a one-shot event filter.
 */
#include "labeltable.h"

#include "readinglabel.h"

#include "core/chartmath.h"

#include <QEvent>

namespace {

// Sizes a hidden label to its text when it is first shown: measuring a text loads its face,
// and a face that only hidden labels use has no business holding up the window's first frame.
class FitWhenShown : public QObject
{
public:
    // Parented to the label, so it is deleted with the label even if the label is never shown.
    explicit FitWhenShown(QLabel *label) : QObject(label) { label->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only watches: returning false lets the label handle every event, the Show
        // included.
        if (event->type() == QEvent::Show) {
            static_cast<QLabel *>(watched)->adjustSize();
            // Removed and deleted after the first Show, so later shows keep whatever size the
            // label has by then.
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

QLabel *MakeLabel(QWidget *parent, const LabelSpec &entry)
{
    QLabel *label = entry.bigReading ? new ReadingLabel(parent) : new QLabel(parent);
    label->setObjectName(QString::fromLatin1(entry.name));
    label->setFont(MakeFont(entry.font));
    label->setAlignment(entry.align);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    QPalette palette = label->palette();
    if (entry.color.isValid()) palette.setColor(QPalette::WindowText, entry.color);
    if (entry.background.isValid()) {
        palette.setColor(QPalette::Window, entry.background);
        label->setAutoFillBackground(true);
    } else {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
    }
    label->setPalette(palette);
    if (entry.border) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
    }
    label->setGeometry(entry.left, entry.top, entry.width, entry.height);
    label->setText(QString::fromUtf8(entry.text));
    // Geometry is set first, so adjustSize keeps the table's left and top and replaces only the
    // width and height.
    if (entry.fitsText && entry.visible) label->adjustSize();
    if (entry.fitsText && !entry.visible) new FitWhenShown(label);
    label->setVisible(entry.visible);
    return label;
}

void MakeLabels(QWidget *parent, std::span<const LabelSpec> entries)
{
    for (const LabelSpec &entry : entries)
        MakeLabel(parent, entry);
}

void SetPageNumbers(const std::array<QLabel *, 3> &labels, int pageStart)
{
    const std::array<int, 3> numbers = PageNumbers(pageStart);
    for (std::size_t k = 0; k < labels.size(); ++k)
        labels[k]->setText(QString::number(numbers[k]));
}
