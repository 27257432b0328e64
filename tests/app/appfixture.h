// The whole program built for a test: scripted prompts, a fixed clock, and a pseudo-terminal
// standing in for the meter.
#pragma once

#include "app/application.h"
#include "core/clock.h"
#include "ptypair.h"
#include "scriptedprompts.h"
#include "testdata.h"
#include "ui/common/uifonts.h"
#include "ui/main/connectform.h"
#include "ui/main/mainform.h"
#include "ui/panel/showform.h"
#include "ui/table/dataform.h"
#include "ui/table/readingtablemodel.h"

#include <functional>
#include <memory>
#include <poll.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

struct AppFixture
{
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))};
    QTemporaryDir dataDir; // the journal's folder, private to the fixture; outlives the program
    std::unique_ptr<Application> app;
    std::unique_ptr<PtyPair> pty;

    AppFixture() { InstallFontSubstitutions(); }

    void start(Application::Options options = noBridge())
    {
        if (options.journalFolder.isEmpty()) options.journalFolder = dataDir.path();
        app = std::make_unique<Application>(prompts, clock, options);
        app->start();
    }

    static Application::Options noBridge()
    {
        Application::Options o;
        o.sysfsRoot = QStringLiteral("/nonexistent-sysfs");
        return o;
    }

    // Started on a pseudo-terminal and aligned: the receive event armed at 18 bytes.
    bool startOnline(Application::Options o = noBridge())
    {
        pty = std::make_unique<PtyPair>();
        if (!pty->isValid()) return false;
        o.port = pty->slavePath();
        start(o);
        return QTest::qWaitFor([&] { return app->link().state() == MeterLink::State::Online; },
                               5000);
    }

    // Sends one frame through the line and waits until it is logged.
    bool send(const FrameFields &fields)
    {
        const int before = app->run().state().DataCount;
        pty->write(FrameBytes(fields));
        return QTest::qWaitFor([&] { return app->run().state().DataCount != before; }, 5000);
    }

    // The line brings the frames back to back, as a meter at its full rate; waits until the
    // log has grown by as many. The bytes are written whole frames at a time between turns of
    // the event loop (the reader stops reading while this thread is behind, and a pause between
    // whole frames cuts none).
    bool stream(const QList<FrameFields> &frames, int timeoutMs = 120000)
    {
        const int expected = app->run().state().DataCount + int(frames.size());
        QByteArray bytes;
        bytes.reserve(frames.size() * kFrameSize);
        for (const FrameFields &f : frames)
            bytes += FrameBytes(f);
        QElapsedTimer clock;
        clock.start();
        for (qsizetype done = 0; done < bytes.size() && clock.elapsed() < timeoutMs;) {
            pollfd out{pty->masterFd(), POLLOUT, 0};
            if (::poll(&out, 1, 0) > 0 && (out.revents & POLLOUT)) {
                const ssize_t n =
                    ::write(pty->masterFd(), bytes.constData() + done,
                            std::size_t(std::min<qsizetype>(57 * kFrameSize, bytes.size() - done)));
                if (n > 0) done += n;
            }
            QCoreApplication::processEvents();
        }
        return QTest::qWaitFor([&] { return app->run().state().DataCount >= expected; },
                               std::max<int>(5000, timeoutMs - int(clock.elapsed())));
    }

    // Fills the log with readings made by `frame` (default: (i % 500) / 10) through the line,
    // as a meter would send them. A program not connected is connected to a line of the
    // fixture's own for it, and afterwards disconnected again.
    bool fillLog(int count, const std::function<FrameFields(int)> &frame = {})
    {
        QList<FrameFields> frames;
        for (int i = 0; i < count; ++i)
            frames.append(frame ? frame(i) : Reading((i % 500) / 10.0));
        if (pty && app->link().isOpen()) return stream(frames);
        const bool hadLine = pty != nullptr;
        std::unique_ptr<PtyPair> line = std::make_unique<PtyPair>();
        std::swap(pty, line);
        bar().portBox()->setEditText(pty->slavePath());
        bar().requestConnect();
        const bool filled =
            QTest::qWaitFor([&] { return app->link().state() == MeterLink::State::Online; },
                            10000) &&
            stream(frames);
        bar().disconnectFromList();
        std::swap(pty, line);
        if (!hadLine) pty.reset();
        return filled;
    }

    ShowForm &panel() { return *app->showForm(); }
    ConnectForm &bar() { return *app->connectForm(); }
    DataForm &table() { return *app->dataForm(); }
    QString panelText(const char *name) { return panel().label(QString::fromLatin1(name))->text(); }
    bool panelShown(const char *name)
    {
        return !panel().label(QString::fromLatin1(name))->isHidden();
    }
    QString cell(int row, int col) { return table().model()->gridText(row, col); }
};
