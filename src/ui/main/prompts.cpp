#include "prompts.h"

#include "core/settings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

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

Prompts::Answer QtPrompts::askYesNoOrLater(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and the close box land on a button nobody sees, not on No.
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Cancel)->hide();
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return Answer::No;
    return Answer::Later;
}

QString QtPrompts::saveFileName(const QString &title, const QString &filter)
{
    return fileName(title, filter, true);
}

QString QtPrompts::openFileName(const QString &title, const QString &filter)
{
    return fileName(title, filter, false);
}

QString QtPrompts::fileName(const QString &title, const QString &filter, bool save)
{
    // A remembered folder that is gone (an unplugged stick) leaves the dialog where Qt starts.
    QString folder = m_settings ? m_settings->lastFolder() : QString();
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) folder.clear();
    // The chosen name is used as typed: no extension is added.
    QFileDialog dialog(m_parent, title, folder, QtFilterFromPairs(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    if (m_settings) m_settings->rememberFolderOf(chosen);
    return chosen;
}

QString QtFilterFromPairs(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        descriptions << parts.at(i);
    return descriptions.join(QStringLiteral(";;"));
}
