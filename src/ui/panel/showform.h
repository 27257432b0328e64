// The live panel: the meter-style display field, the running minimum and maximum with RESET
// and EEPROM, and the trend strip chart with its full-scale selector and buttons.
#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <QWidget>

struct SharedState;
class SerialPortService;
class StripChart;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class ShowForm : public QWidget
{
    Q_OBJECT
public:
    ShowForm(SharedState &state, SerialPortService &port, QWidget *parent = nullptr);
    ~ShowForm() override;

    QLabel *label(const QString &objectName) const; // any label of the panel, or nullptr
    QLineEdit *TextMIN() const { return m_textMin; }
    QLineEdit *TextMAX() const { return m_textMax; }
    QComboBox *Combo1() const { return m_combo; }
    QWidget *Picture1() const;
    QTimer *colonTimer() const { return m_colonTimer; }

    // What the link switches when the meter comes online or the port is closed.
    void setOnlinePresentation();
    void setOfflinePresentation();

    // The three numbers under the chart: pageStart, +49, +99.
    void setPageLabels(int pageStart);

    void RedrawStripChart();

    // Applies the full-scale of Combo1's text to YRange, the axis captions and the chart.
    void Combo1_Clicktwo();
    // Combo1_Clicktwo, then offers the text to the graph window through fullScaleChosen.
    void Combo1_Click();

    void colonTick();
    void resetExtremes();
    void requestEeprom();

Q_SIGNALS:
    void graphRequested();
    void pageCommand(int button); // 2..6 for Picture2..Picture6
    void scaleStep(int image);    // 2 or 3 for Image2, Image3
    void fullScaleChosen(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildDisplayField();
    void buildBarScale();
    void buildMinMaxRow();
    void buildChartArea();
    void setElementVisible(const char *name, bool visible);

    SharedState &m_state;
    SerialPortService &m_port;
    QImage m_background;
    StripChart *m_chart = nullptr;
    QLineEdit *m_textMin = nullptr;
    QLineEdit *m_textMax = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_eeprom = nullptr;
    QComboBox *m_combo = nullptr;
    QTimer *m_colonTimer = nullptr;
    mutable QHash<QString, QLabel *> m_labels;
    QVector<QLabel *> m_axisLabels; // Label8_0..7
    QVector<QLabel *> m_pageLabels; // Label7_0..2
    QVector<QWidget *> m_barScale;  // ticks, numbers, dots and LineHH: hidden for good
};
