#include "connectform.h"

#include "connectartwork.h"
#include "picturebutton.h"
#include "prompts.h"

#include "link/portnames.h"
#include "link/reattachwatcher.h"
#include "link/serialportservice.h"
#include "ui/common/labeltable.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {

const QString kPortError = QStringLiteral("port error!");
const QString kWaitingText = QStringLiteral("Waiting for the meter to come back…");
constexpr int kPortListSize = 16;

const LabelSpec kLinkLabels[] = {
    {"Label1_0", 664, 8, 129, 33, "OFFLINE", {"MS Sans Serif", 18, true}, QColor(255, 0, 0)},
    {"Label1_1",
     664,
     8,
     129,
     33,
     "ONLINE",
     {"MS Sans Serif", 18, true},
     QColor(255, 255, 0),
     Qt::AlignLeft | Qt::AlignTop,
     false},
};

QLabel *MakeImage(QWidget *parent, const QString &name, const QRect &geometry,
                  const QPixmap &picture)
{
    auto *image = new QLabel(parent);
    image->setObjectName(name);
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setGeometry(geometry);
    image->setPixmap(picture);
    return image;
}

} // namespace

ConnectForm::ConnectForm(SerialPortService &port, Prompts &prompts, QWidget *parent)
    : QWidget(parent), m_port(port), m_prompts(prompts)
{
    setObjectName(QStringLiteral("ConnectForm"));
    setGeometry(0, 0, 938, 40);
    for (int face = 1; face <= 4; ++face)
        m_faces[face] = ConnectArtwork::ConnectButtonFace(face);
    for (int picture = 1; picture <= 2; ++picture)
        m_pictures[picture] = ConnectArtwork::IndicatorPicture(picture);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    // A typed name is used as it stands and never joins the list.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    for (int n = 1; n <= kPortListSize; ++n)
        m_combo->addItem(QStringLiteral("COM%1").arg(n));
    // The numbered names mean little on Linux; the devices that really exist follow them.
    m_combo->addItems(AvailableSerialDevices());
    m_combo->setCurrentIndex(0);
    m_combo->setEditText(QStringLiteral("COM1"));
    m_combo->setGeometry(16, 200 / 15, 113, 21);
    connect(m_combo, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    // Return in the text would pick a matching entry and so disconnect; only a choice from
    // the list does that.
    m_combo->lineEdit()->installEventFilter(this);

    m_button = new PictureButton(this);
    m_button->setObjectName(QStringLiteral("btn_conn"));
    m_button->setGeometry(136, 8, 100, 30);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QAbstractButton::clicked, this, &ConnectForm::btn_conn_Click);
    showFace(ConnectArtwork::kFaceGreen);

    MakeImage(this, QStringLiteral("Image2"), QRect(256, 5, 32, 32), ConnectArtwork::MeterIcon());
    for (int i = 0; i < kIndicatorCount; ++i)
        m_indicators[i] = MakeImage(this, QStringLiteral("Image3_%1").arg(i),
                                    QRect(296 + 40 * i, 0, 40, 41), QPixmap());
    setIndicators(ConnectArtwork::kIndicatorOffline);
    MakeImage(this, QStringLiteral("Image1"), QRect(616, 0, 40, 41), ConnectArtwork::PcIcon());

    m_offlineLabel = MakeLabel(this, kLinkLabels[0]);
    m_onlineLabel = MakeLabel(this, kLinkLabels[1]);

    m_watchdog = new QTimer(this);
    m_watchdog->setObjectName(QStringLiteral("Timer1"));
    m_watchdog->setInterval(kWatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &ConnectForm::watchdogTick);

    m_animation = new QTimer(this);
    m_animation->setObjectName(QStringLiteral("btn_connTimer"));
    m_animation->setInterval(kAnimationMs);
    connect(m_animation, &QTimer::timeout, this, &ConnectForm::animationTick);
    m_animation->start();

    connect(&m_port, &SerialPortService::deviceLost, this, &ConnectForm::onDeviceLost);

    // Right of the OFFLINE/ONLINE words, where the bar has nothing else.
    m_waitingLabel = new QLabel(kWaitingText, this);
    m_waitingLabel->setObjectName(QStringLiteral("reattachLabel"));
    m_waitingLabel->setGeometry(800, 4, 134, 34);
    m_waitingLabel->setWordWrap(true);
    m_waitingLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 0);"));
    m_waitingLabel->hide();
    m_reattach = new ReattachWatcher(this);
    connect(m_reattach, &ReattachWatcher::deviceBack, this, &ConnectForm::reopenReturnedDevice);
}

ConnectForm::~ConnectForm()
{
    // A window closed while its combo has the focus makes the combo report a choice; by then
    // this object is half gone, so the combo must no longer reach it.
    m_combo->disconnect(this);
}

QLabel *ConnectForm::label(const QString &objectName) const
{
    return findChild<QLabel *>(objectName, Qt::FindDirectChildrenOnly);
}

int ConnectForm::indicatorPicture(int i) const
{
    return i >= 0 && i < kIndicatorCount ? m_indicatorPictures[i] : 0;
}

bool ConnectForm::connectEnabled() const
{
    return m_button->isEnabled();
}

void ConnectForm::btn_conn_Click()
{
    // The probe and the open resolve the name the same way, so the device that passed the
    // probe is the one opened; no port number is kept apart from the name.
    const QString name = m_combo->currentText();
    showWaiting(false); // the user's own choice ends any waiting for the vanished device
    if (!ProbePort(name)) {
        m_prompts.message(kPortError);
        return;
    }
    if (m_port.isOpen()) {
        m_prompts.message(kPortError);
        return;
    }
    // The device can still be taken between the probe and the open.
    if (!m_port.open(name)) {
        m_prompts.message(kPortError);
        return;
    }
    setConnectedState();
}

void ConnectForm::setConnectedState()
{
    m_animation->stop();
    m_button->setEnabled(false);
    showFace(ConnectArtwork::kFaceGrey);
    m_watchdog->start();
    m_reattach->remember(m_reattach->identityOf(m_port.portName(), m_port.devicePath()));
    showWaiting(false);
}

void ConnectForm::watchdogTick()
{
    // A disconnect leaves the watchdog running; a closed port has nothing to align.
    if (!m_port.isOpen()) {
        m_watchdog->stop();
        return;
    }
    if (m_port.InBufferCount() >= 1) {
        m_port.setInBufferCount(0);
        return;
    }
    // A quiet tick: the next byte to arrive starts a frame.
    m_port.setRThreshold(kFrameBytes);
    m_watchdog->stop();
    m_offlineLabel->hide();
    m_onlineLabel->show();
    Q_EMIT panelOnline();
    setIndicators(ConnectArtwork::kIndicatorOnline);
}

void ConnectForm::RestartWatchdog()
{
    m_port.setRThreshold(0);
    m_watchdog->start();
}

void ConnectForm::animationTick()
{
    if (m_connAnimFrame == 4) m_connAnimFrame = 1;
    ++m_connAnimFrame;
    showFace(m_connAnimFrame);
}

void ConnectForm::Combo1_Click()
{
    showWaiting(false);
    if (!m_port.isOpen()) return;
    m_port.close();
    m_port.setRThreshold(0);
    showOffline();
}

void ConnectForm::onDeviceLost()
{
    // The port is already closed; nothing is left to align.
    m_watchdog->stop();
    m_port.setRThreshold(0);
    showOffline();
    showWaiting(true);
}

void ConnectForm::reopenReturnedDevice(const QString &portName)
{
    // The same sequence as the connect button; a device not ready yet is tried at the next look.
    if (m_port.isOpen() || !ProbePort(portName) || !m_port.open(portName)) return;
    m_combo->setEditText(portName);
    setConnectedState();
}

void ConnectForm::showWaiting(bool waiting)
{
    if (waiting)
        m_reattach->startWaiting();
    else if (m_reattach->isWaiting())
        m_reattach->stop();
    waiting = m_reattach->isWaiting();
    m_waitingLabel->setVisible(waiting);
    setToolTip(waiting ? kWaitingText : QString());
}

void ConnectForm::showOffline()
{
    m_animation->start();
    m_button->setEnabled(true);
    showFace(m_connAnimFrame);
    setIndicators(ConnectArtwork::kIndicatorOffline);
    m_offlineLabel->show();
    m_onlineLabel->hide();
    Q_EMIT panelOffline();
}

void ConnectForm::showFace(int face)
{
    m_face = face;
    m_button->setPicture(m_faces.at(face));
}

void ConnectForm::setIndicators(int picture)
{
    const QPixmap &pixmap = m_pictures.at(picture);
    for (int i = 0; i < kIndicatorCount; ++i) {
        m_indicatorPictures[i] = picture;
        m_indicators[i]->setPixmap(pixmap);
    }
}

void ConnectForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ConnectArtwork::PaintBackground(painter, rect());
}

bool ConnectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}
