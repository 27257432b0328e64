// The connection bar: the port list, the connect button with its animation, the link
// indicators and the OFFLINE/ONLINE words. It shows the link's state and asks for connects
// and disconnects; the link itself lives elsewhere.
#pragma once

#include <array>
#include <functional>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTimer;
class PictureButton;

class ConnectForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIndicatorCount = 8;
    static constexpr int kAnimationMs = 500;

    // serialDevices lists the platform's serial devices, offered after COM1..COM16.
    using DeviceLister = std::function<QStringList()>;
    explicit ConnectForm(DeviceLister serialDevices = {}, QWidget *parent = nullptr);
    ~ConnectForm() override;

    QComboBox *portBox() const { return m_combo; }
    // Shows a port name in the box, as typed there, without connecting.
    void showPortName(const QString &name);
    QLabel *label(const QString &objectName) const;
    int buttonFace() const { return m_face; }
    int indicatorPicture(int i) const;
    int animationFrame() const { return m_connAnimFrame; }
    QTimer *animationTimer() const { return m_animation; }
    bool connectEnabled() const;

    // The connect button was clicked: connectRequested with the chosen port name.
    void requestConnect();
    // An entry of the port list was chosen: a disconnect request.
    void disconnectFromList();
    // One step of the connect-button animation.
    void animationTick();

    // The port was opened: button greyed and still, OFFLINE until the line is aligned.
    void showConnected();
    // The line is aligned: ONLINE and the online indicators.
    void showOnline();
    // No port: the button enabled and animated, OFFLINE and the offline indicators.
    void showOffline();
    // Whether the bar says that it waits for a vanished meter to come back.
    void showWaiting(bool waiting);
    bool showsWaiting() const;
    // Why the crash journal is not keeping the readings safe (or what it passed over): a mark
    // beside ONLINE and the text in the bar's tooltip; empty takes both away.
    void setJournalProblem(const QString &text);
    bool showsJournalMark() const;
    // What the link threw away, or why it finds no frames, in words; empty when all is well.
    void setLinkNotice(const QString &notice);
    // A recording runs into this file: a mark with its name, the whole path in the tooltip;
    // empty takes it away.
    void setRecording(const QString &path);
    bool showsRecording() const;

Q_SIGNALS:
    void connectRequested(const QString &portName);
    void disconnectRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFace(int face);
    void setIndicators(int picture);
    // The bar's tooltip, made of what each part has to say.
    void updateToolTip();

    DeviceLister m_serialDevices;
    QComboBox *m_combo = nullptr;
    PictureButton *m_button = nullptr;
    std::array<QPixmap, 5> m_faces{};    // by face number 1..4, drawn when first shown
    std::array<QPixmap, 3> m_pictures{}; // by indicator picture 1..2
    std::array<QLabel *, kIndicatorCount> m_indicators{};
    std::array<int, kIndicatorCount> m_indicatorPictures{};
    QLabel *m_offlineLabel = nullptr;
    QLabel *m_onlineLabel = nullptr;
    QLabel *m_waitingLabel = nullptr;
    QLabel *m_journalMark = nullptr;
    QString m_journalProblem;
    QLabel *m_recordingMark = nullptr;
    QString m_recordingText;
    QTimer *m_animation = nullptr;
    int m_connAnimFrame = 2;
    int m_face = 4;
    QString m_linkNotice;
};
