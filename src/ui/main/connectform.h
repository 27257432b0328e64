// The connection bar: port choice, the connect command, the link watchdog that finds the
// frame boundaries, the disconnect and the online/offline indicators.
#pragma once

#include <array>
#include <QPixmap>
#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;
class PictureButton;
class ReattachWatcher;
class Prompts;
class SerialPortService;

class ConnectForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIndicatorCount = 8;
    static constexpr int kWatchdogMs = 20;
    static constexpr int kAnimationMs = 500;
    static constexpr int kFrameBytes = 18;

    ConnectForm(SerialPortService &port, Prompts &prompts, QWidget *parent = nullptr);
    ~ConnectForm() override;

    QComboBox *Combo1() const { return m_combo; }
    QLabel *label(const QString &objectName) const;
    int buttonFace() const { return m_face; }
    int indicatorPicture(int i) const;
    int ConnAnimFrame() const { return m_connAnimFrame; }
    QTimer *Timer1() const { return m_watchdog; }
    QTimer *btn_connTimer() const { return m_animation; }
    bool connectEnabled() const;
    // Watches for the open device to come back after it vanished.
    ReattachWatcher *reattachWatcher() const { return m_reattach; }

    // The connect command: probe the chosen port, open it, start aligning.
    void btn_conn_Click();
    // The bar's look right after a port was opened: button greyed, watchdog on.
    void setConnectedState();
    // One watchdog tick: discard input until the line is quiet, then arm the receive event.
    void watchdogTick();
    // Realign after the input was disturbed; the indicators keep what they show.
    void RestartWatchdog();
    // One step of the connect-button animation.
    void animationTick();
    // The disconnect: an entry of the port list was chosen.
    void Combo1_Click();

Q_SIGNALS:
    // The live panel follows the bar into its online or offline presentation.
    void panelOnline();
    void panelOffline();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFace(int face);
    void setIndicators(int picture);
    void showOffline();
    void onDeviceLost();
    void reopenReturnedDevice(const QString &portName);
    void showWaiting(bool waiting);

    SerialPortService &m_port;
    Prompts &m_prompts;
    QComboBox *m_combo = nullptr;
    PictureButton *m_button = nullptr;
    std::array<QPixmap, 5> m_faces{};    // by face number 1..4
    std::array<QPixmap, 3> m_pictures{}; // by indicator picture 1..2
    std::array<QLabel *, kIndicatorCount> m_indicators{};
    std::array<int, kIndicatorCount> m_indicatorPictures{};
    QLabel *m_offlineLabel = nullptr;
    QLabel *m_onlineLabel = nullptr;
    QTimer *m_watchdog = nullptr;
    QTimer *m_animation = nullptr;
    ReattachWatcher *m_reattach = nullptr;
    QLabel *m_waitingLabel = nullptr;
    int m_connAnimFrame = 2;
    int m_face = 4;
};
