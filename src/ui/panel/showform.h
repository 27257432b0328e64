// The live panel: the meter-style display field, the running minimum and maximum with RESET
// and EEPROM, and the trend strip chart with its full-scale selector and buttons.
#pragma once

#include <optional>
#include <QHash>
#include <QString>
#include <QVector>
#include <QWidget>

#include "core/fullscale.h"
#include "core/pagecommands.h"
#include "ui/common/backgroundpicture.h"
#include "ui/common/trendcontrols.h"

#include <array>

struct SharedState;
struct PanelView;
class ChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class ShowForm : public QWidget
{
    Q_OBJECT
public:
    explicit ShowForm(SharedState &state, QWidget *parent = nullptr);
    ~ShowForm() override;

    QLabel *label(const QString &objectName) const; // any label of the panel, or nullptr
    QLineEdit *TextMIN() const { return m_textMin; }
    QLineEdit *TextMAX() const { return m_textMax; }
    TrendControls &trend() { return m_trend; }
    QWidget *Picture1() const;
    QTimer *colonTimer() const { return m_colonTimer; }
    // Whether the background is copied from its picture yet (made after the first paint).
    bool backgroundIsPicture() const { return m_background.isPicture(); }

    // What the link switches when the meter comes online or the port is closed.
    void setOnlinePresentation();
    void setOfflinePresentation();

    // A logged frame as the display field shows it.
    void showLiveReading(const PanelView &view);

    // The three numbers under the chart: pageStart, +49, +99.
    void setPageLabels(int pageStart);

    void RedrawStripChart();

    void colonTick();
    void resetExtremes();
    // The minimum and maximum boxes show these ("0" for none), as for an opened run.
    void showExtremes(const std::optional<QString> &minText, const std::optional<QString> &maxText);

Q_SIGNALS:
    // The EEPROM button: the meter is asked for its stored readings.
    void storedReadingsRequested();
    void graphRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildDisplayField();
    void buildBarScale();
    void buildMinMaxRow();
    void buildChartArea();
    void setElementVisible(const char *name, bool visible);

    // The display field's labels that every frame writes.
    struct DisplayLabels
    {
        QLabel *function = nullptr;     // Label2
        QLabel *hold = nullptr;         // Label19
        QLabel *type = nullptr;         // rangelabel
        QLabel *unit = nullptr;         // Label3
        QLabel *secondUnit = nullptr;   // Label26
        QLabel *reading = nullptr;      // Label4
        QLabel *mem = nullptr;          // Label20
        QLabel *second = nullptr;       // Label25
        QLabel *statMax = nullptr;      // Label23
        QLabel *statMin = nullptr;      // Label24
        QLabel *statAvg = nullptr;      // Label22
        QLabel *clockCaption = nullptr; // Label17
        QLabel *clockLeft = nullptr;    // Label18
        QLabel *clockRight = nullptr;   // Label21
        QLabel *colon = nullptr;        // Label16
    };

    SharedState &m_state;
    // Gone before the child widgets, which still report while they are destroyed (a box with
    // the focus reports a choice, a chart tracking the pointer hides its readout).
    TrendControls m_trend;
    DisplayLabels m_display;
    BackgroundPicture m_background;
    ChartView *m_chart = nullptr;
    QLineEdit *m_textMin = nullptr;
    QLineEdit *m_textMax = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_eeprom = nullptr;
    QTimer *m_colonTimer = nullptr;
    mutable QHash<QString, QLabel *> m_labels;
    std::array<QLabel *, 3> m_pageLabels{}; // Label7_0..2
    QVector<QWidget *> m_barScale;          // ticks, numbers, dots and LineHH: hidden for good
};
