#include "fullscalecombo.h"

#include "core/fullscale.h"
#include "uifonts.h"

#include <QComboBox>

QComboBox *MakeFullScaleCombo(QWidget *parent, const QRect &geometry)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("Combo1"));
    combo->setEditable(true);
    // Typed texts are full-scales to apply, not new list entries, and are never completed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFont(MakeFont({"MS Sans Serif", 8.25}));
    combo->setGeometry(geometry);
    combo->addItems(FullScaleEntries());
    combo->setAccessibleName(QStringLiteral("full scale"));
    ShowFullScaleText(combo, QString::number(kDefaultFullScale));
    return combo;
}

void ShowFullScaleText(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // No entry stays selected under a typed text.
    combo->setCurrentIndex(index);
    combo->setEditText(text);
}
