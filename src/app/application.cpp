#include "application.h"

#include "core/meterframe.h"
#include "core/readingrules.h"
#include "core/textreport.h"
#include "core/texts.h"
#include "link/portnames.h"
#include "link/reattachwatcher.h"
#include "ui/graph/graphform.h"
#include "ui/main/connectform.h"
#include "ui/main/mainform.h"
#include "ui/main/prompts.h"
#include "ui/panel/showform.h"
#include "ui/table/dataform.h"
#include "ui/table/readingtablemodel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString kPortError = QStringLiteral("port error!");
const QString kPleaseSave = QStringLiteral("Please save data!");
const QString kWantToSave = QStringLiteral("Do you want to save data?");
const QString kTextFilter = QStringLiteral("text files (*.txt)|*.txt");

enum Column
{
    ColNo = 0,
    ColFunc = 1,
    ColData = 2,
    ColUnit = 3,
    ColTime = 4
};

} // namespace

Application::Application(Prompts &prompts, const Clock &clock, Options options, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_clock(clock), m_options(std::move(options))
{
    connect(&m_port, &SerialPortService::OnComm, this, &Application::MSComm1_OnComm);
}

Application::~Application()
{
    delete m_graph.data();
    delete m_main;
}

bool Application::graphShown() const
{
    return m_graph && m_graph->isVisible();
}

void Application::start()
{
    offerLeftOverReadings();
    ResetToStartupDefaults(m_state);

    m_main = new MainForm;
    m_connect = new ConnectForm(m_port, m_prompts);
    m_show = new ShowForm(m_state, m_port);
    m_data = new DataForm(m_clock);
    m_main->placePanels(m_connect, m_show, m_data);
    m_connect->reattachWatcher()->setByIdRoot(byIdRoot());

    connect(m_connect, &ConnectForm::panelOnline, m_show, &ShowForm::setOnlinePresentation);
    connect(m_connect, &ConnectForm::panelOffline, m_show, &ShowForm::setOfflinePresentation);
    connect(m_show, &ShowForm::fullScaleChosen, this, &Application::passFullScaleToGraph);
    connect(m_show, &ShowForm::graphRequested, this, &Application::openGraphWindow);
    connect(m_main, &MainForm::closing, this, &Application::shutdown);

    m_main->show();

    m_state.varmax = kUnsetExtreme;
    m_state.varmin = kUnsetExtreme;
    openStartupPort();
}

void Application::offerLeftOverReadings()
{
    if (m_options.journalFolder.isEmpty()) return;
    m_journal = std::make_unique<Journal>(m_options.journalFolder);
    if (!m_journal->open()) {
        // The program works without it; only the crash copy is missing.
        qWarning("No journal of readings: %s", qPrintable(m_journal->errorString()));
        m_journal.reset();
        return;
    }
    const QList<DataRecord> &left = m_journal->leftOver();
    if (!left.isEmpty()) {
        const QString question =
            left.size() == 1
                ? QStringLiteral("The last run ended with 1 reading that was not saved. Save it "
                                 "now?")
                : QStringLiteral("The last run ended with %1 readings that were not saved. "
                                 "Save them now?")
                      .arg(left.size());
        // Only an explicit No gives them up; a cancelled or failed save asks again.
        while (m_prompts.askYesNo(question) == Prompts::Answer::Yes) {
            const std::span<const DataRecord> records(left.constData(), std::size_t(left.size()));
            if (writeReport(kReportTitle, records) == SaveResult::Written) break;
        }
    }
    m_journal->startAfresh();
}

QString Application::byIdRoot() const
{
    return QDir(m_options.devRoot).filePath(QStringLiteral("serial/by-id"));
}

void Application::startJournalAfresh()
{
    if (m_journal) m_journal->startAfresh();
}

void Application::openStartupPort()
{
    QString name = m_options.port;
    if (name.isEmpty()) {
        const std::optional<QString> detected = DetectBridgePort(m_options.sysfsRoot, byIdRoot());
        if (!detected) return; // no bridge: the user connects from the bar
        name = detected->startsWith(QLatin1String("/dev/")) &&
                       m_options.devRoot != QLatin1String("/dev")
                   ? QDir(m_options.devRoot).filePath(detected->mid(5))
                   : *detected;
    }
    if (!m_port.open(name)) {
        // A busy or vanished port must not end the start-up: the bar stays not connected.
        m_prompts.message(kPortError);
        return;
    }
    m_connect->Combo1()->setEditText(name);
    m_connect->setConnectedState();
}

void Application::MSComm1_OnComm(int commEvent)
{
    // 1. Only received bytes matter.
    if (commEvent != SerialPortService::kCommEventReceive) return;

    // 2. Gate: exactly one frame waiting and room in the log, or nothing changes.
    if (m_port.InBufferCount() != kFrameSize || m_state.DataCount >= MaxLogSize) {
        m_port.setInBufferCount(0);
        return;
    }

    // 3. Read the frame and empty the buffer.
    const QByteArray bytes = m_port.Input();
    m_port.setInBufferCount(0);
    if (bytes.size() < kFrameSize) return; // the device went away between count and read
    MeterFrame frame{};
    std::copy_n(bytes.constData(), kFrameSize, reinterpret_cast<char *>(frame.data()));
    acceptFrame(frame);
}

void Application::acceptFrame(const MeterFrame &frame)
{
    // 4. One more reading.
    DataRecord *slot = m_state.appendRecord();
    if (!slot) return;
    DataRecord &record = *slot;

    // 5. Data table: count, and a new top row that the writes below fill.
    ReadingTableModel &table = *m_data->model();
    m_data->Label4()->setText(QString::number(m_state.DataCount));
    table.insertTopRow(QString::number(m_state.DataCount));

    // 6. Decode.
    const DecodedReading r = DecodeFrame(frame);

    // 7-11. Live panel: function, HOLD, type, unit signs (only when the frame has one), reading.
    ShowForm &panel = *m_show;
    panel.label(QStringLiteral("Label2"))->setText(r.FunctionLabel);
    panel.label(QStringLiteral("Label19"))->setVisible(r.Hold);
    panel.label(QStringLiteral("rangelabel"))->setText(r.TypeText);
    table.setCurrentRowText(ColFunc, r.TypeText);
    if (r.UnitSign) {
        panel.label(QStringLiteral("Label3"))->setText(*r.UnitSign);
        panel.label(QStringLiteral("Label26"))->setText(*r.UnitSign);
        table.setCurrentRowText(ColUnit, *r.UnitSign);
    }
    panel.label(QStringLiteral("Label4"))->setText(r.MainText);

    // 12. Running minimum and maximum.
    const ExtremesChange extremes = UpdateExtremes(m_state.varmin, m_state.varmax, r.MainValue);
    if (extremes.maxChanged) panel.TextMAX()->setText(r.MainText);
    if (extremes.minChanged) panel.TextMIN()->setText(r.MainText);

    // 13-15. MEM, the statistics indicators with the second reading, the second reading.
    panel.label(QStringLiteral("Label20"))->setVisible(r.Mem);
    const StatIndicators shown = IndicatorsFor(r.StatMode, r.SingleInput);
    panel.label(QStringLiteral("Label25"))->setVisible(shown.second);
    panel.label(QStringLiteral("Label26"))->setVisible(shown.second);
    panel.label(QStringLiteral("Label23"))->setVisible(shown.max);
    panel.label(QStringLiteral("Label24"))->setVisible(shown.min);
    panel.label(QStringLiteral("Label22"))->setVisible(shown.avg);
    panel.label(QStringLiteral("Label25"))->setText(r.SecondText);

    // 16-17. DATA and TIME cells.
    const QString dataText = DataTextFor(r);
    table.setCurrentRowText(ColData, dataText);
    const QString timeText = RecordTimeText(m_clock.now());
    table.setCurrentRowText(ColTime, timeText);

    // 18. The record, from what the panel now shows.
    record.Value = r.MainValue;
    record.FuncText = panel.label(QStringLiteral("rangelabel"))->text();
    record.No = m_state.DataCount;
    record.TimeText = timeText;
    record.DataText = dataText;
    record.UnitText = panel.label(QStringLiteral("Label3"))->text();
    if (m_journal) m_journal->append(record);

    // 19. Clock.
    panel.label(QStringLiteral("Label17"))->setText(ClockCaption(r.ClockMinSec));
    panel.label(QStringLiteral("Label17"))->adjustSize();
    panel.label(QStringLiteral("Label18"))->setText(r.ClockLeft);
    panel.label(QStringLiteral("Label18"))->adjustSize();
    panel.label(QStringLiteral("Label21"))->setText(r.ClockRight);
    panel.label(QStringLiteral("Label21"))->adjustSize();

    // 20. Follow the newest page unless the user is browsing an older one.
    if (!m_state.Browsing) {
        FollowNewestPage(m_state);
        refreshPageLabelsAndCharts();
    }

    // 21. Log full: offer the report, then start a new log and realign on the stream.
    if (m_state.DataCount >= MaxLogSize) {
        for (;;) {
            if (m_prompts.askYesNo(kPleaseSave) == Prompts::Answer::Yes) {
                const SaveResult saved = WriteTextReport(kReportTitle);
                if (saved == SaveResult::Cancelled) return; // the log stays full
                if (saved == SaveResult::Failed) continue;  // never cleared unsaved: ask again
            }
            break;
        }
        clearFullLog();
    }
}

void Application::refreshPageLabelsAndCharts()
{
    m_show->setPageLabels(m_state.PageStart);
    m_show->RedrawStripChart();
    if (graphShown()) {
        m_graph->setPageLabels(m_state.PageStart);
        m_graph->RedrawGraph();
    }
}

void Application::clearFullLog()
{
    m_state.DataCount = 0;
    m_data->ResetTable();
    m_state.Browsing = false;
    m_show->RedrawStripChart();
    m_data->Label4()->setText(QStringLiteral("0"));
    startJournalAfresh();
    m_connect->RestartWatchdog();
}

Application::SaveResult Application::WriteTextReport(const QString &title)
{
    return writeReport(title, std::span<const DataRecord>(m_state.DataRecords.data(),
                                                          std::size_t(m_state.DataCount)));
}

Application::SaveResult Application::writeReport(const QString &title,
                                                 std::span<const DataRecord> records)
{
    const QString fileName = m_prompts.saveFileName(QStringLiteral("Save"), kTextFilter);
    if (fileName.isEmpty()) return SaveResult::Cancelled;
    const QByteArray bytes = TextReportBytes(records, title, m_clock.now());
    const SaveOutcome outcome = SaveBytes(fileName, bytes);
    if (!outcome.ok) {
        m_prompts.message(QStringLiteral("The data could not be saved to \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), outcome.error));
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

void Application::shutdown()
{
    if (m_port.isOpen()) m_port.close();
    if (m_graph) m_graph->close();
    bool settled = m_state.DataCount == 0; // saved, or given up with No
    // A failed write asks again rather than losing the log; No or cancel end it.
    while (!settled) {
        if (m_prompts.askYesNo(kWantToSave, kMainCaption) == Prompts::Answer::No) {
            settled = true;
            break;
        }
        const SaveResult saved = WriteTextReport(kReportTitle);
        if (saved == SaveResult::Cancelled) break;
        settled = saved == SaveResult::Written;
    }
    // A cancelled save dialog keeps the journal, so the next start offers the readings again.
    if (settled && m_journal) m_journal->remove();
}

void Application::openGraphWindow()
{
    if (!m_graph) {
        m_graph = new GraphForm(m_state, m_main); // a child window stays off the task bar
        connect(m_graph, &GraphForm::fullScaleChosen, this, &Application::passFullScaleToPanel);
    }
    m_graph->showCentered();
    m_graph->Combo1()->setEditText(m_show->Combo1()->currentText());
    m_graph->SetGraphScale(m_graph->Combo1()->currentText());
}

void Application::passFullScaleToGraph(const QString &text)
{
    if (!graphShown()) return;
    m_graph->Combo1()->setEditText(text);
    m_graph->Combo1_Clicktwo();
}

void Application::passFullScaleToPanel(const QString &text)
{
    m_show->Combo1()->setEditText(text);
    m_show->Combo1_Clicktwo();
}
