// The full-scale selector both chart windows share: an editable combo box of the nine entries
// whose typed text is kept as typed.
#pragma once

#include <QRect>
#include <QString>

class QComboBox;
class QWidget;

// Named Combo1, showing "400"; only a pick from the list is announced (QComboBox::activated).
QComboBox *MakeFullScaleCombo(QWidget *parent, const QRect &geometry);

// Shows a full-scale text: an entry is selected in the list, any other text stands as typed.
void ShowFullScaleText(QComboBox *combo, const QString &text);
