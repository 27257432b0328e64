/*
 * Tells whether QLabel draws this label as bare one-line plain text, which the custom painters
 * reproduce.
 */
#include "plainlabel.h"

#include <QLabel>

bool DrawsPlainCaption(const QLabel *label)
{
    return label->textFormat() == Qt::PlainText && !label->wordWrap() && label->isEnabled() &&
           !label->buddy() && label->frameShape() == QFrame::NoFrame && label->margin() == 0 &&
           label->indent() <= 0 && !label->testAttribute(Qt::WA_StyleSheet) &&
           label->pixmap().isNull();
}
