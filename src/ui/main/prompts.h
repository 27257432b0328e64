// Message boxes and save dialogs behind one interface, so no test waits on a modal dialog.
#pragma once

#include "core/usertexts.h"

#include <QString>

class QWidget;
class Settings;

using UserText::kAppTitle;
using UserText::kMainCaption;

class Prompts
{
public:
    enum class Answer
    {
        Yes,
        No,
        Later // neither: the box was closed or left with Escape
    };

    // What a message tells: the box shows the icon of its kind.
    enum class Severity
    {
        Information,
        Warning,  // something was refused or stopped
        Critical, // something the user asked for failed
    };

    // A save dialog's answer where the filter offers several file types.
    struct SaveChoice
    {
        QString fileName; // empty when cancelled
        int type = 0;     // the file type chosen, 0 for the filter's first
    };

    virtual ~Prompts() = default;
    // A message with an OK button.
    virtual void message(const QString &text, const QString &caption = kAppTitle,
                         Severity severity = Severity::Information) = 0;
    // A question with Yes and No.
    virtual Answer askYesNo(const QString &text, const QString &caption = kAppTitle) = 0;
    // A question with Yes and No where closing the box or Escape answers neither (Later), so
    // that only an explicit No gives something up.
    virtual Answer askYesNoOrLater(const QString &text, const QString &caption = kAppTitle)
    {
        return askYesNo(text, caption);
    }
    // A save dialog; filter in the form "text files (*.txt)|*.txt". Empty when cancelled. A
    // name typed without an extension gets the chosen file type's.
    virtual QString saveFileName(const QString &title, const QString &filter) = 0;
    // The same with several file types in the filter ("a (*.csv)|*.csv|b (*.csv)|*.csv"), and
    // which one was chosen.
    virtual SaveChoice saveFileAndType(const QString &title, const QString &filter)
    {
        return {saveFileName(title, filter), 0};
    }
    // An open dialog for an existing file, filter as above. Empty when cancelled.
    virtual QString openFileName(const QString &title, const QString &filter) = 0;
    // A file chosen in one of these dialogs was written or read as asked. Told only then, so a
    // save that failed (into /proc, say) never decides where the next dialog starts.
    virtual void succeeded(const QString &fileName) { Q_UNUSED(fileName) }
};

// The real boxes and dialogs.
class QtPrompts final : public Prompts
{
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    // The file dialogs start in the folder of the last file that succeeded.
    void setSettings(Settings *settings) { m_settings = settings; }
    void message(const QString &text, const QString &caption = kAppTitle,
                 Severity severity = Severity::Information) override;
    Answer askYesNo(const QString &text, const QString &caption = kAppTitle) override;
    Answer askYesNoOrLater(const QString &text, const QString &caption = kAppTitle) override;
    QString saveFileName(const QString &title, const QString &filter) override;
    SaveChoice saveFileAndType(const QString &title, const QString &filter) override;
    QString openFileName(const QString &title, const QString &filter) override;
    void succeeded(const QString &fileName) override;

private:
    SaveChoice fileName(const QString &title, const QString &filter, bool save);

    QWidget *m_parent = nullptr;
    Settings *m_settings = nullptr;
};

// "text files (*.txt)|*.txt" -> "text files (*.txt)".
QString QtFilterFromPairs(const QString &filter);

// The extension of file type `type` of such a filter ("txt"); empty for "*" or no such type.
QString FilterExtension(const QString &filter, int type);

// The name with that extension when it has none of its own (no dot in its last part).
QString WithExtension(const QString &fileName, const QString &extension);
