// Shared pieces of the benchmarks: the whole program built without a meter, realistic frames,
// sample statistics, peak memory and the one-line output format.
#pragma once

#include "app/application.h"
#include "core/clock.h"
#include "core/meterframe.h"
#include "core/sharedstate.h"
#include "ptypair.h"
#include "scriptedprompts.h"

#include <functional>
#include <memory>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <vector>

// Frame `index` of the simulator's slow ramp, as the meter would send it.
MeterFrame RampFrame(quint64 index);

// A full log of the ramp, as the receive cycle makes it, a reading every half second.
void FillRampLog(SharedState &state);

// The program with scripted prompts, a fixed clock and no bridge to detect.
struct BenchApp
{
    ScriptedPrompts prompts;
    FixedClock clock;
    QTemporaryDir dataDir; // the journal's folder: every frame is journalled, as in real use
    std::unique_ptr<Application> app;
    std::unique_ptr<PtyPair> line; // the meter's line, when started on one

    BenchApp();
    // Starts the program, on `port` when given; false when the main window was never exposed.
    bool start(const QString &port = QString());
    // Starts it on a line of its own and waits until the line is aligned.
    bool startOnLine();
    // The frame comes down the line; waits until it is logged and painted.
    bool send(const MeterFrame &frame);
    // Frames of the ramp, back to back as at the line's full rate, until the log holds `count`.
    bool fillTo(int count);
    // Opens the graph window and waits until it is exposed.
    bool openGraph();
};

// Runs the event loop until `done` holds or timeoutMs pass; true when it held. Unlike
// QTest::qWaitFor it never sleeps between checks, so the program receives as it would in
// its own event loop.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs);

struct SampleStats
{
    double median = 0;
    double mean = 0;
    double min = 0;
    double max = 0;
};
SampleStats Summarise(std::vector<double> samples);

// Peak resident memory of this process so far, in MB (VmHWM); negative when unknown.
double PeakRssMb();

// One result line on stdout, flushed at once so a slow run shows its progress.
void PrintLine(const QString &text);

// Sets up what every benchmark needs before its QApplication: a runtime folder and the
// headless platform unless the caller chose others.
void PrepareBenchEnvironment();
