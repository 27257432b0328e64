/*
 * Helpers shared by the benchmarks: frames of the ramp scenario, a full ramp log built through the
 * receive cycle, and a harness that runs the whole Application on a pseudo-terminal and feeds it
 * frames. WaitUntil underlies every wait here, running the event loop so the program keeps
 * receiving and painting while a condition is checked. On a BenchApp, start or startOnLine comes
 * first because it creates app; send and fillTo also need line, which only startOnLine creates.
 * Sample statistics, peak memory read from /proc and flushed output lines complete the set.
 */
#include "benchsupport.h"

#include "core/receivecycle.h"

#include "frameencoder.h"
#include "scenarios.h"
#include "ui/common/uifonts.h"
#include "ui/main/mainform.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

bool waitExposed(QWidget *widget)
{
    return WaitUntil(
        [widget] { return widget->windowHandle() && widget->windowHandle()->isExposed(); }, 30000);
}

} // namespace

bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // Checking once up front returns at once when the condition already holds, without spinning up
    // a nested loop.
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    // The poll timer only decides when to quit; between its ticks the nested loop dispatches the
    // program's own events.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    // The result is checked again after the loop, so a condition that came true just as the
    // deadline fired still counts as met.
    return done();
}

MeterFrame RampFrame(quint64 index)
{
    return EncodeFrame(ScenarioFrame(Scenario::Ramp, index));
}

void FillRampLog(SharedState &state)
{
    ResetToStartupDefaults(state);
    const QDateTime start(QDate(2026, 3, 7), QTime(14, 5, 9));
    // Frame n is stamped 500 ms after the start, e.g. frame 3 at 14:05:10.5, until the log reports
    // itself full.
    for (qint64 n = 0; !state.isFull(); ++n)
        ReceiveFrame(state, RampFrame(quint64(n)), start.addMSecs(500 * n));
}

BenchApp::BenchApp() : clock(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)))
{
    InstallFontSubstitutions();
}

bool BenchApp::start(const QString &port)
{
    Application::Options options;
    options.sysfsRoot = QStringLiteral("/nonexistent-sysfs");
    options.port = port;
    // The journal lives in the temporary folder, which is removed together with the BenchApp.
    options.journalFolder = dataDir.path();
    app = std::make_unique<Application>(prompts, clock, options);
    app->start();
    return waitExposed(app->mainForm());
}

bool BenchApp::startOnLine()
{
    line = std::make_unique<PtyPair>();
    // The line must exist before start, since its slave path is the port the program opens.
    if (!line->isValid() || !start(line->slavePath())) return false;
    return WaitUntil([this] { return app->link().state() == MeterLink::State::Online; }, 10000);
}

bool BenchApp::send(const MeterFrame &frame)
{
    const int before = app->run().state().DataCount;
    line->write(QByteArray(reinterpret_cast<const char *>(frame.data()), kFrameSize));
    // A frame that is never logged leaves the count unchanged, so this waits the full 10 s and
    // returns false.
    return WaitUntil([&] { return app->run().state().DataCount != before; }, 10000);
}

bool BenchApp::fillTo(int count)
{
    // Whole frames a piece at a time between turns of the event loop: the reader stops while
    // the window thread is behind, and a pause between whole frames cuts none.
    constexpr int kPiece = 57;
    while (app->run().state().DataCount < count) {
        QByteArray bytes;
        // The last piece is cut to what is still missing, e.g. 100 from an empty log goes as 57
        // then 43 frames.
        const int n = std::min(kPiece, count - app->run().state().DataCount);
        for (int i = 0; i < n; ++i) {
            // Indexing by the log's own count continues the ramp without a gap, provided every
            // earlier frame was logged.
            const MeterFrame f = RampFrame(quint64(app->run().state().DataCount + i));
            bytes.append(reinterpret_cast<const char *>(f.data()), kFrameSize);
        }
        const int expected = app->run().state().DataCount + n;
        line->write(bytes);
        if (!WaitUntil([&] { return app->run().state().DataCount >= expected; }, 10000))
            return false;
    }
    return true;
}

bool BenchApp::openGraph()
{
    app->openGraphWindow();
    return app->graphForm() && waitExposed(app->graphForm());
}

SampleStats Summarise(std::vector<double> samples)
{
    SampleStats s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // An even count averages the two middle values, e.g. {1, 2, 4, 9} gives 3.
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(n);
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

double PeakRssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    // A /proc file reports size 0, so read it whole rather than line by line to its "end".
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("VmHWM:")) continue;
        // "VmHWM:     61234 kB"
        const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
        bool ok = false;
        const double kb = parts.value(0).toDouble(&ok);
        return ok ? kb / 1024.0 : -1;
    }
    return -1;
}

void PrintLine(const QString &text)
{
    std::fputs(qPrintable(text), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrepareBenchEnvironment()
{
    // Each setting applies only when the variable is empty, so a caller's own choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::temp().filePath(QStringLiteral("vantrel-bench-runtime"));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
}
