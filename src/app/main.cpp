// The vantrel program: the meter's desktop companion.
#include "application.h"
#include "core/headlessoptions.h"
#include "core/usertexts.h"
#include "eventloopchoice.h"
#include "ui/common/uifonts.h"
#include "ui/main/prompts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

int g_termPipe[2] = {-1, -1};

void onTerm(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &byte, 1);
}

// For the process benchmark only (VANTREL_TALLY_ON_TERM set): SIGTERM prints how many frames
// were logged and ends the program without the save question.
void installTallyOnTerm(Application &app)
{
    if (qEnvironmentVariableIsEmpty("VANTREL_TALLY_ON_TERM")) return;
    if (::pipe2(g_termPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto *notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&app] {
        std::fprintf(stderr, "vantrel: %d frames logged\n", app.run().state().DataCount);
        std::fflush(stderr);
        ::_exit(0);
    });
    struct sigaction action
    {
    };
    action.sa_handler = onTerm;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace

namespace {

const QCommandLineOption kPortOption(
    QStringLiteral("port"),
    QStringLiteral("Open this serial port at start-up instead of looking for the meter's "
                   "USB bridge (a device path such as /dev/ttyUSB0, or COM1..COM16)."),
    QStringLiteral("NAME"));

// The options that QGuiApplication and QApplication take out of the arguments themselves.
const QStringList kWindowSystemOptions{"platform",      "platformpluginpath",
                                       "platformtheme", "plugin",
                                       "qmljsdebugger", "qwindowgeometry",
                                       "geometry",      "qwindowicon",
                                       "icon",          "qwindowtitle",
                                       "title",         "reverse",
                                       "session",       "display",
                                       "name",          "style",
                                       "stylesheet",    "widgetcount",
                                       "nograb",        "dograb",
                                       "sync",          "testability"};

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Desktop companion of a two-input thermocouple meter on a serial link.\n\n"
        "Further commands are on the menu of the table's arrow button and of a right-click\n"
        "on the table or the graph:\n"
        "  Open... (Ctrl+O)                   a saved report, CSV file or recording\n"
        "  Save graph as PNG... (Ctrl+Shift+G), Save graph as SVG...\n"
        "  Save graph sheet as PDF...         the printed graph sheet\n"
        "  Alarm limits... (Ctrl+Shift+L)     high and low limits on each reading, told on the\n"
        "                                     panel, by a tone and as a desktop notification\n"
        "  Run view (Ctrl+Shift+V)            the whole run against time: both readings,\n"
        "                                     zoom, statistics, pictures, and recordings\n"
        "                                     of any length opened for viewing"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(kPortOption);
    parser.addOptions(HeadlessCommandLineOptions());
}

// The headless program beside this one (the build tree), else in the installation's libexec.
QString HeadlessProgram()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QDir here = QFileInfo(self).dir();
    for (const QString &candidate :
         {here.filePath(QStringLiteral("vantrel-headless")),
          here.filePath(QStringLiteral(VANTREL_LIBEXEC_FROM_BIN "/vantrel-headless"))}) {
        if (QFileInfo(candidate).isExecutable()) return QDir::cleanPath(candidate);
    }
    return {};
}

// Hands the process over to the headless program with the same arguments: it needs neither a
// display nor the GUI libraries, which are never loaded into it. Returns only on failure.
int RunHeadless(char *argv[])
{
    const QString program = HeadlessProgram();
    if (program.isEmpty()) {
        std::fprintf(stderr, "vantrel: %s\n", qPrintable(UserText::kHeadlessNotInstalled));
        return 1;
    }
    const QByteArray path = QFile::encodeName(program);
    ::execv(path.constData(), argv);
    const int error = errno;
    std::fprintf(stderr, "vantrel: %s\n",
                 qPrintable(UserText::HeadlessNotStarted(
                     QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)))));
    return 1;
}

// Help, version and mistakes in the options need no display: they are answered before the
// window system is touched, which would abort where there is none. Returns an exit code
// when the program is to end here.
std::optional<int> AnswerWithoutDisplay(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    Describe(parser);
    // Qt's own options come with one dash ("-platform offscreen"): read them as words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
        parser.isSet(QStringLiteral("version"))) {
        QCoreApplication core(argc, argv); // names the program in the usage line
        if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
        parser.showHelp(0);
    }
    if (parsed) {
        const HeadlessOptions headless = HeadlessOptionsFrom(parser);
        if (!headless.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(headless.error));
            return 1;
        }
        if (headless.headless) return RunHeadless(argv);
        return std::nullopt;
    }
    QStringList mistakes;
    for (const QString &name : parser.unknownOptionNames())
        if (!kWindowSystemOptions.contains(name)) mistakes.append(UserText::UnknownOption(name));
    // Nothing unknown, yet not understood: a value is missing.
    if (mistakes.isEmpty() && parser.unknownOptionNames().isEmpty())
        mistakes.append(parser.errorText());
    if (mistakes.isEmpty()) return std::nullopt;
    std::fprintf(stderr, "%s\n", qPrintable(mistakes.join(QLatin1Char('\n'))));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The program's one name: `--version` and the data folder. Message boxes keep their caption.
    QCoreApplication::setApplicationName(QStringLiteral("vantrel"));
    // Settings go to ~/.config/vantrel/.
    QCoreApplication::setOrganizationName(QStringLiteral("vantrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    if (const std::optional<int> exitCode = AnswerWithoutDisplay(argc, argv)) return *exitCode;

    // The font configuration is read before the first text can be drawn, and reading it is the
    // longest single step of the start; it needs nothing from Qt, so it is read while the
    // window system connection is being made, which is mostly waiting.
    std::thread fontConfiguration([] { FcInit(); });
    ChooseEventDispatcher();
    ChooseScreenTransport();
    QApplication qapp(argc, argv);
    fontConfiguration.join();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vantrel"));
    QCommandLineParser parser;
    Describe(parser);
    parser.process(qapp);

    InstallFontSubstitutions();

    Settings settings(Settings::defaultFile());
    QtPrompts prompts;
    prompts.setSettings(&settings);
    SystemClock clock;
    Application::Options options;
    options.port = parser.value(kPortOption);
    options.settings = &settings;
    // Every reading is journalled until it is saved, so a crash loses none.
    options.journalFolder = Journal::DefaultFolder();
    options.legacyJournalFolder = Journal::LegacyFolder();
    Application app(prompts, clock, options);
    app.start();
    installTallyOnTerm(app);
    return QApplication::exec();
}
