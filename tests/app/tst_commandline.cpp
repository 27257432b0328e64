// The program's help, version and option mistakes are answered anywhere, also without a
// display (the window system would abort the program where there is none).
#include <QProcess>
#include <QTest>

// Runs the built program as a child process for each data row and checks how it answers: a normal
// exit, the exit code, the whole standard error and some texts in the standard output.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out"); // texts the standard output must hold
        QTest::addColumn<QString>("err");     // the standard error, whole

        // Each text only has to appear somewhere in the output, so the help may word the rest
        // freely; VANTREL_PROGRAM must be a string literal, as it is joined with "Usage: " when
        // compiled.
        const QStringList help{"Usage: " VANTREL_PROGRAM " [options]",
                               "--port <NAME>",
                               "--help",
                               "--version",
                               "Open... (Ctrl+O)",
                               "Save graph as PNG...",
                               "--headless",
                               "--record <FILE>",
                               "--interval <S>",
                               "--alarm-high <[READING=]V>",
                               "--alarm-low <[READING=]V>",
                               "--alarm-unit <U>",
                               "--alarm-delay <S>",
                               "--alarm-hysteresis <D>",
                               "--on-alarm <CMD>",
                               "Alarm limits... (Ctrl+Shift+L)"};
        // The newline is part of the expected text, so the version must stand alone on its line.
        const QStringList version{"vantrel " VANTREL_VERSION_TEXT "\n"};
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "";
        // With no display left in the environment, asking for the xcb platform must not stop
        // --version from being answered with exit code 0.
        QTest::newRow("with the window system's options")
            << QStringList{"-platform", "xcb", "--version"} << 0 << version << "";
        // Rows for mistakes expect exit code 1, ask nothing of the standard output and give the
        // standard error in full, with its closing newline.
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << 1 << QStringList{} << "Unknown option 'bogus'.\n";
        QTest::newRow("port without a name")
            << QStringList{"--port"} << 1 << QStringList{} << "Missing value after '--port'.\n";
        QTest::newRow("a recording without --headless")
            << QStringList{"--record", "x.csv"} << 1 << QStringList{}
            << "--record, --interval and --csv-style are for --headless.\n";
        QTest::newRow("--headless without a file")
            << QStringList{"--headless", "--port", "/dev/null"} << 1 << QStringList{}
            << "--headless needs --port PORT and --record FILE.\n";
        QTest::newRow("an interval that is no number")
            << QStringList{"--headless", "--port", "p", "--record", "x.csv", "--interval", "1,5"}
            << 1 << QStringList{}
            << "--interval takes a number of seconds from 0 (every reading) to 86400, to the "
               "millisecond.\n";
        QTest::newRow("alarm limits without --headless")
            << QStringList{"--alarm-high", "850"} << 1 << QStringList{}
            << "--alarm-high is for --headless; with a window the limits are set in Alarm "
               "limits\u2026 (Ctrl+Shift+L).\n";
        // The last argument opens a single quote it never closes.
        QTest::newRow("an alarm command with a quote left open")
            << QStringList{"--headless",  "--port", "p",          "--record", "x.csv",
                           "--alarm-low", "20",     "--on-alarm", "'ring"}
            << 1 << QStringList{} << "--on-alarm needs a command (with every quote closed).\n";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, out);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables no display can be found and no platform is forced, so the
        // program has to answer before it starts any window system.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VANTREL_PROGRAM), args);
        // This fails the row if the program never starts or runs past 60 s, so a hang cannot stall
        // the whole test.
        QVERIFY(process.waitForFinished(60000));
        const QString stdOut = QString::fromLocal8Bit(process.readAllStandardOutput());
        // A program aborted by the window system ends with CrashExit, which fails here.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The text is compared whole, so any extra warning on the standard error also fails the
        // row.
        QTEST(QString::fromLocal8Bit(process.readAllStandardError()), "err");
        QTEST(process.exitCode(), "exitCode");
        for (const QString &text : out)
            QVERIFY2(stdOut.contains(text), qPrintable(stdOut));
    }
};

// The test itself runs without a GUI application, so it needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
