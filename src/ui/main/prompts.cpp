/*
 * Shows the user's prompts as Qt message boxes and file dialogs, each modal and parented to the
 * window set with setParent. All three file methods go through one private fileName, which starts
 * the dialog in the remembered folder and turns a filter of description and pattern pairs into
 * Qt's form. On saving, it gives a bare name the chosen type's extension. succeeded is the only
 * call that updates the remembered folder.
 */
#include "prompts.h"

#include "core/settings.h"
#include "core/userfolder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

void QtPrompts::message(const QString &text, const QString &caption, Severity severity)
{
    // Any severity other than Critical or Warning gets the information icon.
    const QMessageBox::Icon icon = severity == Severity::Critical  ? QMessageBox::Critical
                                   : severity == Severity::Warning ? QMessageBox::Warning
                                                                   : QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

Prompts::Answer QtPrompts::askYesNo(const QString &text, const QString &caption)
{
    const auto button = QMessageBox::question(m_parent, caption, text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // Every answer but Yes, including leaving the box, counts as No.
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
    // Only an explicit Yes or No gets through; the hidden Cancel, hit by Escape or the close box,
    // falls through to Later.
    if (box.clickedButton() == box.button(QMessageBox::Yes)) return Answer::Yes;
    if (box.clickedButton() == box.button(QMessageBox::No)) return Answer::No;
    return Answer::Later;
}

QString QtPrompts::saveFileName(const QString &title, const QString &filter)
{
    return fileName(title, filter, true).fileName;
}

Prompts::SaveChoice QtPrompts::saveFileAndType(const QString &title, const QString &filter)
{
    return fileName(title, filter, true);
}

QString QtPrompts::openFileName(const QString &title, const QString &filter)
{
    return fileName(title, filter, false).fileName;
}

// Save mode accepts a new name, while open mode accepts only an existing file. The type index
// means something only when saving.
Prompts::SaveChoice QtPrompts::fileName(const QString &title, const QString &filter, bool save)
{
    // A remembered folder that is gone (an unplugged stick), or that an older version kept
    // although nothing was saved there, leaves the dialog where Qt starts.
    QString folder = m_settings ? m_settings->lastFolder() : QString();
    if (!IsUserFolder(folder)) folder.clear();
    QFileDialog dialog(m_parent, title, folder, QtFilterFromPairs(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Index i here is the i-th pair of the filter, so "a (*.csv)|*.csv|b (*.txt)|*.txt" gives ["a
    // (*.csv)", "b (*.txt)"], and index 1 is "txt" for FilterExtension.
    const QStringList types = QtFilterFromPairs(filter).split(QStringLiteral(";;"));
    // A name typed without an extension gets the chosen type's, before the dialog asks about
    // replacing a file: a recording named "rec1" is then found by Open... as "rec1.csv".
    const auto typeChosen = [&dialog, &types] {
        // indexOf gives -1 when the selected filter is not in the list; that is clamped to the
        // first type.
        return std::max<int>(0, int(types.indexOf(dialog.selectedNameFilter())));
    };
    if (save) {
        // The first type's suffix holds until the user picks another filter. The lambda uses
        // locals by reference, which stay alive because exec blocks until the dialog closes.
        dialog.setDefaultSuffix(FilterExtension(filter, 0));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&] { dialog.setDefaultSuffix(FilterExtension(filter, typeChosen())); });
    }
    // Cancelling, or accepting with nothing selected, gives an empty name and type 0.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    SaveChoice choice{dialog.selectedFiles().constFirst(), save ? typeChosen() : 0};
    // The platform's own dialog may not add it.
    if (save)
        choice.fileName = WithExtension(choice.fileName, FilterExtension(filter, choice.type));
    return choice;
}

void QtPrompts::succeeded(const QString &fileName)
{
    // An empty name, or a file outside the folders IsUserFolder accepts, leaves the remembered
    // folder unchanged.
    if (m_settings && !fileName.isEmpty() && IsUserFolder(QFileInfo(fileName).absolutePath()))
        m_settings->rememberFolderOf(fileName);
}

// Keeps the parts at even indexes, which are the descriptions: "t (*.txt)|*.txt|all (*)|*" gives
// "t (*.txt);;all (*)".
QString QtFilterFromPairs(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        descriptions << parts.at(i);
    return descriptions.join(QStringLiteral(";;"));
}

QString FilterExtension(const QString &filter, int type)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    // A type past the end gives an empty string, which fails the test below. For type 1 of
    // "a|*.csv|b|*.txt;*.csv" the patterns are "*.txt;*.csv", and the result is "txt".
    const QString patterns = parts.value(2 * type + 1);
    // "*.csv" or "*.txt;*.csv": the first pattern's.
    const QString first = patterns.section(QLatin1Char(';'), 0, 0).trimmed();
    // "*", "*." and "*.c*" all give no extension.
    if (!first.startsWith(QLatin1String("*.")) || first.size() < 3 ||
        first.mid(2).contains(QLatin1Char('*')))
        return {};
    return first.mid(2);
}

QString WithExtension(const QString &fileName, const QString &extension)
{
    if (extension.isEmpty() || fileName.isEmpty()) return fileName;
    // Only the part after the last slash is tested, so "a.b/rec1" gets "rec1.csv", while "rec.1"
    // and a path ending in a slash stay unchanged.
    const QString name = fileName.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name.contains(QLatin1Char('.'))) return fileName;
    return fileName + QLatin1Char('.') + extension;
}
