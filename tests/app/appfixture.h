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

#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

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
    bool startOnline()
    {
        pty = std::make_unique<PtyPair>();
        if (!pty->isValid()) return false;
        Application::Options o = noBridge();
        o.port = pty->slavePath();
        start(o);
        return QTest::qWaitFor([&] { return app->link().state() == MeterLink::State::Online; },
                               5000);
    }

    // Sends one frame through the line and waits until it is logged.
    bool send(const FrameFields &fields)
    {
        const int before = app->state().DataCount;
        pty->write(FrameBytes(fields));
        return QTest::qWaitFor([&] { return app->state().DataCount != before; }, 5000);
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
