// The real file dialogs and message boxes of the prompts: the dialogs start in the folder last
// saved to or opened from, remember a folder only once a file there was saved or opened, pass
// over a remembered folder that is gone or the kernel's, add the chosen file type's extension to a
// name typed without one and tell which type was chosen; a message box shows the icon of its
// severity.
#include "core/settings.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Answers the dialog that is about to open: notes the folder it shows, then chooses `name`
// in it (or cancels when `name` is empty).
struct DialogAnswer
{
    QString shownFolder;
    QString acceptMode;

    void answerNext(const QString &name, int type = 0)
    {
        QTimer::singleShot(0, [this, name, type] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) dialog = d;
            }
            QVERIFY(dialog);
            shownFolder = dialog->directory().absolutePath();
            acceptMode = dialog->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            if (type > 0) {
                // As the user picks a file type in the dialog's list.
                const QString filter = dialog->nameFilters().value(type);
                dialog->selectNameFilter(filter);
                Q_EMIT dialog->filterSelected(filter);
            }
            dialog->selectFile(name);
            static_cast<QDialog *>(dialog)->accept(); // as the Save or Open button does
        });
    }
};

} // namespace

class FileDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWhereLastLeft();
    void extensionOfTheChosenType();
    void messageIcons();
};

void FileDialogsTest::startWhereLastLeft()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("runs")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("gone")));
    Settings settings(dir.filePath(QStringLiteral("vantrel.conf")));
    QtPrompts prompts;
    prompts.setSettings(&settings);
    DialogAnswer answer;

    // Chosen in "runs": the name as typed, and the folder remembered once the file is saved.
    const QString report = dir.filePath(QStringLiteral("runs/monday.txt"));
    answer.answerNext(report);
    QCOMPARE(
        prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("text files (*.txt)|*.txt")),
        report);
    QCOMPARE(answer.acceptMode, QStringLiteral("save"));
    QCOMPARE(settings.lastFolder(), QString());
    prompts.succeeded(report);
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("runs")));

    // The open dialog starts there.
    QFile existing(dir.filePath(QStringLiteral("gone/old.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    answer.answerNext(existing.fileName());
    QCOMPARE(prompts.openFileName(QStringLiteral("Open"), QStringLiteral("all files (*)|*")),
             existing.fileName());
    QCOMPARE(answer.shownFolder, dir.filePath(QStringLiteral("runs")));
    QCOMPARE(answer.acceptMode, QStringLiteral("open"));
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("runs")));
    prompts.succeeded(existing.fileName());
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("gone")));

    // A remembered folder that is gone is passed over; a cancel remembers nothing.
    QVERIFY(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    answer.answerNext(QString());
    QCOMPARE(
        prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("csv files (*.csv)|*.csv")),
        QString());
    QVERIFY(answer.shownFolder != dir.filePath(QStringLiteral("gone")));
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("gone")));

    // A folder of the kernel's is never remembered, and one an older version kept is passed
    // over: listing /proc reads files that block for ever.
    prompts.succeeded(QStringLiteral("/proc/nope.png"));
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("gone")));
    settings.rememberFolderOf(QStringLiteral("/sys/class/x.png"));
    answer.answerNext(QString());
    QCOMPARE(prompts.openFileName(QStringLiteral("Open"), QStringLiteral("all files (*)|*")),
             QString());
    QVERIFY2(!answer.shownFolder.startsWith(QLatin1String("/sys")), qPrintable(answer.shownFolder));
}

void FileDialogsTest::extensionOfTheChosenType()
{
    QTemporaryDir dir;
    QtPrompts prompts;
    DialogAnswer answer;
    const QString twoTypes = QStringLiteral("a (*.csv)|*.csv|b (*.tsv)|*.tsv");
    // A name without an extension gets the type's, one with its own keeps it.
    answer.answerNext(dir.filePath(QStringLiteral("rec1")));
    Prompts::SaveChoice choice = prompts.saveFileAndType(QStringLiteral("Save"), twoTypes);
    QCOMPARE(choice.fileName, dir.filePath(QStringLiteral("rec1.csv")));
    QCOMPARE(choice.type, 0);
    answer.answerNext(dir.filePath(QStringLiteral("rec2")), 1);
    choice = prompts.saveFileAndType(QStringLiteral("Save"), twoTypes);
    QCOMPARE(choice.fileName, dir.filePath(QStringLiteral("rec2.tsv")));
    QCOMPARE(choice.type, 1);
    answer.answerNext(dir.filePath(QStringLiteral("notes.text")));
    QCOMPARE(prompts.saveFileName(QStringLiteral("Save"), twoTypes),
             dir.filePath(QStringLiteral("notes.text")));
    answer.answerNext(dir.filePath(QStringLiteral("any")));
    QCOMPARE(prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("all files (*)|*")),
             dir.filePath(QStringLiteral("any")));

    QCOMPARE(FilterExtension(QStringLiteral("saved runs (*.txt *.csv)|*.txt;*.csv"), 0),
             QStringLiteral("txt"));
    QCOMPARE(FilterExtension(twoTypes, 2), QString());
    QCOMPARE(WithExtension(QStringLiteral("/a.b/run"), QStringLiteral("csv")),
             QStringLiteral("/a.b/run.csv"));
    QCOMPARE(WithExtension(QStringLiteral("/a/.hidden"), QStringLiteral("csv")),
             QStringLiteral("/a/.hidden"));
}

void FileDialogsTest::messageIcons()
{
    QtPrompts prompts;
    const struct
    {
        Prompts::Severity severity;
        QMessageBox::Icon icon;
    } cases[] = {{Prompts::Severity::Information, QMessageBox::Information},
                 {Prompts::Severity::Warning, QMessageBox::Warning},
                 {Prompts::Severity::Critical, QMessageBox::Critical}};
    for (const auto &c : cases) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        QString caption;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->icon();
            caption = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        prompts.message(QStringLiteral("print data error!"), kMainCaption, c.severity);
        QCOMPARE(shown, c.icon);
        QCOMPARE(caption, kMainCaption);
    }
}

// Qt's file dialog keeps its own state in the user's configuration: a folder of the test's.
int main(int argc, char *argv[])
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    FileDialogsTest test;
    const int failed = QTest::qExec(&test, argc, argv);
    if (!QFileInfo::exists(config.filePath(QStringLiteral("QtProject.conf"))))
        qWarning("the file dialog kept its state elsewhere");
    return failed;
}
#include "tst_filedialogs.moc"
