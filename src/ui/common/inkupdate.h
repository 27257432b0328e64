// Changes a label's text repainting only where the old and the new text are drawn.
#pragma once

#include <QRect>

class QLabel;
class QLineEdit;
class QString;

// The pixels a label's plain text can touch where the label draws it: the glyphs' ink box with a
// margin for antialiasing, within the label. Empty for an empty text.
QRect TextInkRect(const QLabel *label, const QString &text);

// QLabel::setText repaints the whole label, and with it every sibling the label overlaps, though
// a transparent label's pixels outside its text never change. This sets the text and repaints
// the old and the new text's ink only. A label with a frame, a margin, an indent, word wrap or
// rich text, or one that fills its background, takes the plain setText.
void SetTextInInk(QLabel *label, const QString &text);
// Whether SetTextInInk repaints only the ink for this label: shown, and painting only its text.
bool RepaintsOnlyInk(const QLabel *label);

// The same for a text box that shows a value nobody is typing in: QLineEdit::setText repaints
// the whole box, frame and all, though only the strip the text stands in changes. A box that has
// the focus, is empty before or after, is not left-aligned or whose text would scroll takes the
// plain setText.
void SetBoxTextInInk(QLineEdit *box, const QString &text);
