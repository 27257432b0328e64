// The real file dialogs of the prompts: they start in the folder last saved to or opened from,
// remember the one chosen, pass over a remembered folder that is gone, and give the name as
// typed (no extension added).
#include "core/settings.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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

    void answerNext(const QString &name)
    {
        QTimer::singleShot(0, [this, name] {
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

    // Saved into "runs": the name as typed, and the folder remembered.
    const QString report = dir.filePath(QStringLiteral("runs/monday"));
    answer.answerNext(report);
    QCOMPARE(
        prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("text files (*.txt)|*.txt")),
        report);
    QCOMPARE(answer.acceptMode, QStringLiteral("save"));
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
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("gone")));

    // A remembered folder that is gone is passed over; a cancel remembers nothing.
    QVERIFY(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    answer.answerNext(QString());
    QCOMPARE(
        prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("csv files (*.csv)|*.csv")),
        QString());
    QVERIFY(answer.shownFolder != dir.filePath(QStringLiteral("gone")));
    QCOMPARE(settings.lastFolder(), dir.filePath(QStringLiteral("gone")));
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
