#include "prompts.h"

#include <QFileDialog>
#include <QMessageBox>

void QtPrompts::message(const QString &text, const QString &caption)
{
    QMessageBox::information(m_parent, caption, text, QMessageBox::Ok);
}

Prompts::Answer QtPrompts::askYesNo(const QString &text, const QString &caption)
{
    const auto button = QMessageBox::question(m_parent, caption, text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtPrompts::saveFileName(const QString &title, const QString &filter)
{
    // The chosen name is used as typed: no extension is added.
    QFileDialog dialog(m_parent, title, QString(), QtFilterFromPairs(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFilterFromPairs(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        descriptions << parts.at(i);
    return descriptions.join(QStringLiteral(";;"));
}
