// The one "is this a plain label" check: the labels and text updates that draw or repaint faster
// their own way do so only for a label that QLabel would draw as a plain caption.
#pragma once

class QLabel;

// Plain text on one line, enabled, no buddy, frame, margin, indent, picture or style sheet.
bool DrawsPlainCaption(const QLabel *label);
