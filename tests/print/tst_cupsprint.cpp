// Both reports on a real print path: a private cupsd started by the test, a PDF queue as the
// default printer, the reports printed from the tool bar and the graph window and read back;
// and the ways printing fails: no default printer, a queue that rejects jobs, a cancel.
#include "appfixture.h"
#include "pdftext.h"

#include "app/tablecommands.h"
#include "ui/graph/graphform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// This is a model name handed to lpadmin -m and resolved by the server, not a local file path.
const QString kPpd = QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// A cupsd of the test's own, in a temporary folder, reached through CUPS_SERVER.
class PrivateCups
{
public:
    // Asks cupsd to stop, waits up to 10 s, then kills it. The body runs before the temporary
    // folder member is destroyed, so the daemon goes before its folder does.
    ~PrivateCups()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(10000)) {
                m_daemon.kill();
                m_daemon.waitForFinished(5000);
            }
        }
    }

    static QString daemonPath()
    {
        // Only the listed folders are searched. An empty result makes initTestCase skip the whole
        // test.
        return QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/bin"});
    }

    // Returns an empty string on success, or the reason it failed. The server must be answering
    // before any queue is added.
    QString start()
    {
        if (!m_dir.isValid()) return "no temporary folder";
        const QDir dir(m_dir.path());
        for (const char *sub : {"spool", "tmp", "cache", "state", "log", "root", "out"})
            if (!dir.mkpath(sub)) return "cannot make folders";
        // The filters run as lp: they must reach the folder and write the output.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(dir.filePath("out"), QFileDevice::Permissions(0x7777));
        const QString d = m_dir.path();
        const QString files = QStringLiteral("SystemGroup root lpadmin\nUser lp\nGroup lp\n"
                                             "FileDevice Yes\nServerRoot %1/root\n"
                                             "RequestRoot %1/spool\nTempDir %1/tmp\n"
                                             "CacheDir %1/cache\nStateDir %1/state\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\nPrintcap %1/printcap\n")
                                  .arg(d);
        // The server listens only on a socket inside the folder, and the policy allows every
        // request.
        const QString conf = QStringLiteral("Listen %1/cups.sock\nBrowsing No\nWebInterface No\n"
                                            "LogLevel warn\n<Policy default>\n  <Limit All>\n"
                                            "    Order allow,deny\n    Allow all\n  </Limit>\n"
                                            "</Policy>\n")
                                 .arg(d);
        // A copy of cupsd.conf also goes into the folder named as ServerRoot.
        if (!write("cups-files.conf", files) || !write("cupsd.conf", conf) ||
            !write("root/cupsd.conf", conf))
            return "cannot write the configuration";
        // Child processes inherit this environment, so both the lp tools and the application under
        // test reach this server. Unsetting LPDEST and PRINTER leaves the server's default as the
        // only choice.
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground so the QProcess tracks it; -c and -s name the two
        // configuration files.
        m_daemon.start(daemonPath(), {"-f", "-c", dir.filePath("cupsd.conf"), "-s",
                                      dir.filePath("cups-files.conf")});
        if (!m_daemon.waitForStarted(5000)) return "cupsd did not start";
        // Polls for up to 15 s until the process is still running, its socket exists, and lpstat
        // -r reports the scheduler as running.
        const bool up = QTest::qWaitFor(
            [&] {
                return m_daemon.state() == QProcess::Running && QFile::exists(socket()) &&
                       run("lpstat", {"-r"}).contains("scheduler is running");
            },
            15000);
        if (!up) return "cupsd is not answering: " + QString::fromLocal8Bit(m_daemon.readAll());
        return {};
    }

    QString socket() const { return m_dir.filePath("cups.sock"); }
    QString out(const QString &name) const { return m_dir.filePath("out/" + name); }

    // Runs a CUPS client; its output, or "<failed>" and the error.
    QString run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        // A client that runs past 15 s counts as failed, so callers only need to check the
        // "<failed>" prefix.
        if (!p.waitForFinished(15000)) return "<failed> " + program + " hangs";
        const QString output = QString::fromLocal8Bit(p.readAll());
        return p.exitCode() == 0 ? output : "<failed> " + output;
    }

    bool addPdfQueue(const QString &queue, const QString &file) const
    {
        return !run("lpadmin", {"-p", queue, "-v", "file://" + out(file), "-E", "-m", kPpd})
                    .startsWith("<failed>");
    }
    bool makeDefault(const QString &queue) const
    {
        return !run("lpadmin", {"-d", queue}).startsWith("<failed>");
    }
    // Every job the server knows, finished or not.
    int jobCount() const
    {
        // lpstat prints one line per job, and -W all also lists completed jobs, so the line count
        // is the number of jobs.
        return static_cast<int>(
            run("lpstat", {"-W", "all", "-o"}).split('\n', Qt::SkipEmptyParts).size());
    }
    // A failed lpstat returns non-empty output, so it counts as jobs still pending.
    bool allJobsDone() const { return run("lpstat", {"-W", "not-completed", "-o"}).isEmpty(); }

    // Waits until the queue wrote a whole, readable PDF into `file`.
    PdfText waitForOutput(const QString &file) const
    {
        PdfText text;
        const bool written = QTest::qWaitFor(
            [&] {
                // The file may exist while a filter is still writing it, so it is parsed only once
                // no job is pending. Parsing repeats until a page is found, for up to 25 s.
                if (!QFile::exists(out(file)) || !allJobsDone()) return false;
                text = ReadPdfText(out(file));
                return text.error.isEmpty() && !text.pages.isEmpty();
            },
            25000);
        // A parse error from the last attempt is kept; otherwise the timeout gets its own message.
        if (!written && text.error.isEmpty()) text.error = "no output in " + file;
        return text;
    }

private:
    bool write(const QString &name, const QString &text)
    {
        QFile f(QDir(m_dir.path()).filePath(name));
        // A write of zero bytes counts as failure, as does failing to open the file.
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
};

QToolButton *toolButton(AppFixture &app, const QString &key)
{
    for (QToolButton *b : app.table().toolbarButtons())
        if (b->property("key").toString() == key) return b;
    return nullptr;
}

bool addReadings(AppFixture &app, int count)
{
    // Reading i holds (i+1) % 50 + 0.5, so the first row reads 1.5 and the 37th reads 37.5, the
    // value the report check looks for on page 2.
    return app.fillLog(count, [](int i) { return Reading((i + 1) % 50 + 0.5); });
}

} // namespace

// One private server serves every test. Queues and the default persist between tests, which is why
// init resets the default.
class CupsPrintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void bothReportsReachTheDefaultPrinter();
    void noDefaultPrinter();
    void queueThatRejectsJobs();
    void cancelPartWayQueuesNothing();

private:
    std::unique_ptr<PrivateCups> m_cups;
};

void CupsPrintTest::initTestCase()
{
    if (PrivateCups::daemonPath().isEmpty())
        QSKIP("cupsd is not installed (Debian package cups; scripts/setup installs it)");
    m_cups = std::make_unique<PrivateCups>();
    const QString why = m_cups->start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    // Desk writes out/data.pdf; Refusing is set to reject jobs while remaining a queue.
    QVERIFY(m_cups->addPdfQueue("Desk", "data.pdf"));
    QVERIFY(m_cups->addPdfQueue("Refusing", "refused.pdf"));
    // An empty output means cupsreject succeeded and printed nothing.
    QCOMPARE(m_cups->run("cupsreject", {"Refusing"}), QString());
}

void CupsPrintTest::init()
{
    // Two of the tests change the default printer, so each test starts again from Desk.
    QVERIFY(m_cups->makeDefault("Desk"));
}

void CupsPrintTest::bothReportsReachTheDefaultPrinter()
{
    AppFixture app;
    app.start();
    QVERIFY(addReadings(app, 37));
    QTest::mouseClick(toolButton(app, "print"), Qt::LeftButton);
    // Nothing was prompted, so no error was shown.
    QVERIFY(app.prompts.asked.isEmpty());

    const PdfText data = m_cups->waitForOutput("data.pdf");
    QVERIFY2(data.error.isEmpty(), qPrintable(data.error));
    QCOMPARE(data.pages.size(), 2);
    QVERIFY2(
        data.pageText(1).startsWith("Vantrel Data Report NO. FUNC DATA UNIT TIME 1 TYPE K 1.5/"),
        qPrintable(data.pageText(1)));
    QVERIFY(data.pageText(1).contains("Page 1 ("));
    QVERIFY(data.pageText(2).contains(" 37 TYPE K 37.5/"));
    QVERIFY(data.pageText(2).contains("Page 2 ("));
    // Places survive the queue's filters: A4 portrait, title and first row where they belong.
    QCOMPARE(qRound(data.pages[0].width()), 595);
    const double m = 18; // the canvas' margin, points
    const PdfWord title = data.find(1, "Vantrel");
    // The title's top-left corner must lie within 3 points of the margin plus its offset, that is
    // (128, 38).
    QVERIFY2(qAbs(title.box.left() - (m + 110)) <= 3 && qAbs(title.box.top() - (m + 20)) <= 3,
             qPrintable(QStringLiteral("%1,%2").arg(title.box.left()).arg(title.box.top())));
    const PdfWord func = data.find(1, "FUNC");
    QVERIFY(qAbs(func.box.left() - (m + 105)) <= 3 && qAbs(func.box.top() - (m + 60)) <= 3);

    // The graph window's Print button, on the same printer, now writing elsewhere.
    QVERIFY(!m_cups->run("lpadmin", {"-p", "Desk", "-v", "file://" + m_cups->out("graph.pdf")})
                 .startsWith("<failed>"));
    app.app->openGraphWindow();
    QTest::mouseClick(app.app->graphForm()->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QVERIFY(app.prompts.asked.isEmpty());
    // data.pdf still exists from the first report, so the graph is sent to a new file; waiting on
    // data.pdf would succeed at once on the old report.
    const PdfText graph = m_cups->waitForOutput("graph.pdf");
    QVERIFY2(graph.error.isEmpty(), qPrintable(graph.error));
    QCOMPARE(graph.pages.size(), 1);
    QVERIFY2(graph.pageText(1).contains("Vantrel Graph Report"), qPrintable(graph.pageText(1)));
    // The graph page must carry the first word of the table's clock label.
    QVERIFY(graph.pageText(1).contains(app.table().clockLabel()->text().split(' ').first()));
    // The Desk queue's output goes back to data.pdf for the tests that follow.
    QVERIFY(m_cups->addPdfQueue("Desk", "data.pdf"));
}

void CupsPrintTest::noDefaultPrinter()
{
    // A default that went away: queues remain, but none is the default.
    QVERIFY(m_cups->addPdfQueue("Gone", "gone.pdf"));
    // Making Gone the default and then deleting it leaves queues in place but no default.
    QVERIFY(m_cups->makeDefault("Gone"));
    QVERIFY(!m_cups->run("lpadmin", {"-x", "Gone"}).startsWith("<failed>"));
    QVERIFY(m_cups->run("lpstat", {"-d"}).contains("no system default"));
    const int jobs = m_cups->jobCount();

    AppFixture app;
    app.start();
    QVERIFY(addReadings(app, 3));
    QTest::mouseClick(toolButton(app, "print"), Qt::LeftButton);
    // The data report fails with its own message under the caption shown; the graph window adds a
    // second, different message.
    QCOMPARE(app.prompts.texts("message"), QStringList{"print data error!"});
    QCOMPARE(app.prompts.asked.last().caption, QStringLiteral("Vantrel"));
    app.app->openGraphWindow();
    QTest::mouseClick(app.app->graphForm()->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QCOMPARE(app.prompts.texts("message"), QStringList({"print data error!", "printer error!"}));
    QCOMPARE(m_cups->jobCount(), jobs); // Qt's first queue was not taken instead
}

void CupsPrintTest::queueThatRejectsJobs()
{
    // With a default that rejects jobs, both print paths must report an error and queue nothing.
    QVERIFY(m_cups->makeDefault("Refusing"));
    const int jobs = m_cups->jobCount();
    AppFixture app;
    app.start();
    QVERIFY(addReadings(app, 3));
    QTest::mouseClick(toolButton(app, "print"), Qt::LeftButton);
    QCOMPARE(app.prompts.texts("message"), QStringList{"print data error!"});
    app.app->openGraphWindow();
    QTest::mouseClick(app.app->graphForm()->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QCOMPARE(app.prompts.texts("message"), QStringList({"print data error!", "printer error!"}));
    QCOMPARE(m_cups->jobCount(), jobs);
}

void CupsPrintTest::cancelPartWayQueuesNothing()
{
    const int jobs = m_cups->jobCount();
    AppFixture app;
    app.start();
    QVERIFY(addReadings(app, 36 * 8)); // nine pages: the progress dialog shows
    bool cancelled = false;
    // A timer with a zero interval fires whenever the event loop runs. The check right after the
    // click needs the cancel to have happened during printing, so the printing must run the event
    // loop while its dialog is up.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(w);
            // Other windows are skipped, and so is the dialog until its value reaches 2.
            if (!dialog || !dialog->isVisible() || dialog->value() < 2) continue;
            QCOMPARE(dialog->maximum(), 9);
            QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
            cancelled = true;
            user.stop();
        }
    });
    user.start(0);
    QTest::mouseClick(toolButton(app, "print"), Qt::LeftButton);
    QVERIFY(cancelled);
    QVERIFY(app.prompts.asked.isEmpty()); // a cancel is no error
    QVERIFY(m_cups->allJobsDone());
    // An unchanged job count means the cancelled report sent nothing to the server.
    QCOMPARE(m_cups->jobCount(), jobs);
}

QTEST_MAIN(CupsPrintTest)
#include "tst_cupsprint.moc"
