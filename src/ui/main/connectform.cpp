/*
 * Builds the connection bar from child widgets at fixed places and turns user actions into
 * connectRequested and disconnectRequested. The owner drives its look through showConnected,
 * showOnline and showOffline. The waiting, journal, link-notice and recording setters each store
 * their part and call updateToolTip, which rebuilds the bar's tooltip from all of them. A 500 ms
 * timer steps the connect button through its coloured faces, which are painted once and cached,
 * like the indicator pictures.
 */
#include "connectform.h"

#include "connectartwork.h"
#include "picturebutton.h"
#include "portcombobox.h"

#include "ui/common/labeltable.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

namespace {

const QString kWaitingText = QStringLiteral("Waiting for the meter to come back…");
constexpr int kPortListSize = 16;

// Both words share one place, and showOnline and showOffline show one and hide the other.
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
    // A translucent background lets the bar's painted band show through the pictures' transparent
    // pixels.
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setGeometry(geometry);
    image->setPixmap(picture);
    return image;
}

} // namespace

ConnectForm::ConnectForm(DeviceLister serialDevices, QWidget *parent)
    : QWidget(parent), m_serialDevices(std::move(serialDevices))
{
    setObjectName(QStringLiteral("ConnectForm"));
    setGeometry(0, 0, 938, 40);
    // The slots are filled by picture number, 1 and 2; slot 0 stays empty.
    for (int picture = 1; picture <= 2; ++picture)
        m_pictures[picture] = ConnectArtwork::IndicatorPicture(picture);

    // The numbered names mean little on Linux; the devices that really exist follow them,
    // looked up again whenever the list opens.
    QStringList numberedPorts;
    for (int n = 1; n <= kPortListSize; ++n)
        numberedPorts.append(QStringLiteral("COM%1").arg(n));
    m_combo = new PortComboBox(numberedPorts, m_serialDevices, this);
    m_combo->setObjectName(QStringLiteral("Combo1"));
    m_combo->setEditable(true);
    // A typed name is used as it stands and never joins the list.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // Index 0 is COM1 and the edit text is set to match, so an immediate connect asks for COM1.
    m_combo->setCurrentIndex(0);
    m_combo->setEditText(QStringLiteral("COM1"));
    // 200 / 15 is integer division, so y = 13.
    m_combo->setGeometry(16, 200 / 15, 113, 21);
    // activated comes only from a user's choice in the list, not from setEditText or typing, so
    // showPortName never leads to a disconnect.
    connect(m_combo, &QComboBox::activated, this, [this](int) { disconnectFromList(); });
    // Return in the text would pick a matching entry and so disconnect; only a choice from
    // the list does that.
    m_combo->lineEdit()->installEventFilter(this);

    m_button = new PictureButton(this);
    m_button->setObjectName(QStringLiteral("btn_conn"));
    m_button->setGeometry(136, 8, 100, 30);
    m_button->setCursor(Qt::PointingHandCursor);
    connect(m_button, &QAbstractButton::clicked, this, &ConnectForm::requestConnect);
    // The button starts on face 4 while m_connAnimFrame is 2, so the first tick, after 500 ms,
    // shows face 3.
    showFace(ConnectArtwork::kFaceGreen);

    MakeImage(this, QStringLiteral("Image2"), QRect(256, 5, 32, 32), ConnectArtwork::MeterIcon());
    for (int i = 0; i < kIndicatorCount; ++i)
        m_indicators[i] = MakeImage(this, QStringLiteral("Image3_%1").arg(i),
                                    QRect(296 + 40 * i, 0, 40, 41), QPixmap());
    setIndicators(ConnectArtwork::kIndicatorOffline);
    MakeImage(this, QStringLiteral("Image1"), QRect(616, 0, 40, 41), ConnectArtwork::PcIcon());

    m_offlineLabel = MakeLabel(this, kLinkLabels[0]);
    m_onlineLabel = MakeLabel(this, kLinkLabels[1]);

    m_animation = new QTimer(this);
    m_animation->setObjectName(QStringLiteral("btn_connTimer"));
    m_animation->setInterval(kAnimationMs);
    connect(m_animation, &QTimer::timeout, this, &ConnectForm::animationTick);
    m_animation->start();

    // What each picture is, for screen readers and UI automation.
    m_button->setAccessibleName(QStringLiteral("connect or disconnect"));
    // findChild by name returns the meter picture made above, which no member keeps.
    findChild<QLabel *>(QStringLiteral("Image2"))->setAccessibleName(QStringLiteral("meter"));
    for (QLabel *indicator : m_indicators)
        indicator->setAccessibleName(QStringLiteral("link indicator"));
    findChild<QLabel *>(QStringLiteral("Image1"))->setAccessibleName(QStringLiteral("computer"));

    // Right of the OFFLINE/ONLINE words, where the bar has nothing else.
    m_waitingLabel = new QLabel(kWaitingText, this);
    m_waitingLabel->setObjectName(QStringLiteral("reattachLabel"));
    m_waitingLabel->setGeometry(800, 4, 134, 34);
    m_waitingLabel->setWordWrap(true);
    m_waitingLabel->setStyleSheet(QStringLiteral("color: rgb(255, 255, 0);"));
    m_waitingLabel->hide();

    // Right of the ONLINE word, clear of the waiting text.
    m_journalMark = new QLabel(QStringLiteral("!"), this);
    m_journalMark->setObjectName(QStringLiteral("journalMark"));
    m_journalMark->setGeometry(774, 12, 18, 18);
    m_journalMark->setAlignment(Qt::AlignCenter);
    m_journalMark->setStyleSheet(QStringLiteral(
        "background: rgb(255, 170, 0); color: black; border-radius: 9px; font-weight: bold;"));
    m_journalMark->setAccessibleName(QStringLiteral("journal problem"));
    m_journalMark->hide();

    // Under the waiting text, which moves up to make room while both are shown.
    m_recordingMark = new QLabel(this);
    m_recordingMark->setObjectName(QStringLiteral("recordingMark"));
    // Rows 24..40 lie under the waiting text, which setRecording moves up to rows 0..24.
    m_recordingMark->setGeometry(800, 24, 134, 16);
    m_recordingMark->setStyleSheet(QStringLiteral("color: rgb(255, 64, 64); font-weight: bold;"));
    m_recordingMark->setAccessibleName(QStringLiteral("recording"));
    m_recordingMark->hide();
}

ConnectForm::~ConnectForm()
{
    // A window closed while its combo has the focus makes the combo report a choice; by then
    // this object is half gone, so the combo must no longer reach it.
    m_combo->disconnect(this);
}

QLabel *ConnectForm::label(const QString &objectName) const
{
    // Only direct children are searched, so names inside the combo or the button are not found.
    return findChild<QLabel *>(objectName, Qt::FindDirectChildrenOnly);
}

int ConnectForm::indicatorPicture(int i) const
{
    // Any index outside 0..7 gives 0, which is no picture number.
    return i >= 0 && i < kIndicatorCount ? m_indicatorPictures[i] : 0;
}

bool ConnectForm::connectEnabled() const
{
    return m_button->isEnabled();
}

void ConnectForm::requestConnect()
{
    Q_EMIT connectRequested(m_combo->currentText());
}

void ConnectForm::disconnectFromList()
{
    Q_EMIT disconnectRequested();
}

void ConnectForm::showConnected()
{
    m_animation->stop();
    // While the port is open the button is disabled and shows grey face 1. The OFFLINE word and
    // the offline indicators stay until showOnline.
    m_button->setEnabled(false);
    showFace(ConnectArtwork::kFaceGrey);
}

void ConnectForm::showOnline()
{
    m_offlineLabel->hide();
    m_onlineLabel->show();
    setIndicators(ConnectArtwork::kIndicatorOnline);
}

void ConnectForm::showOffline()
{
    // Restarts the animation from the frame where it stopped and shows that frame at once, without
    // waiting for a tick.
    m_animation->start();
    m_button->setEnabled(true);
    showFace(m_connAnimFrame);
    setIndicators(ConnectArtwork::kIndicatorOffline);
    m_offlineLabel->show();
    m_onlineLabel->hide();
}

void ConnectForm::showWaiting(bool waiting)
{
    m_waitingLabel->setVisible(waiting);
    updateToolTip();
}

void ConnectForm::setJournalProblem(const QString &text)
{
    m_journalProblem = text;
    m_journalMark->setToolTip(text);
    m_journalMark->setVisible(!text.isEmpty());
    updateToolTip();
}

bool ConnectForm::showsJournalMark() const
{
    return !m_journalMark->isHidden();
}

void ConnectForm::setRecording(const QString &path)
{
    // The full path goes to the tooltips, while the mark shows only the file name.
    m_recordingText = path.isEmpty() ? QString() : QStringLiteral("Recording to %1").arg(path);
    // Fitted only when shown: measuring loads the mark's bold face, which the window needs for
    // nothing else and would otherwise load at every start.
    m_recordingMark->setText(path.isEmpty()
                                 ? QString()
                                 : m_recordingMark->fontMetrics().elidedText(
                                       QStringLiteral("\u25CF REC ") + QFileInfo(path).fileName(),
                                       Qt::ElideMiddle, m_recordingMark->width()));
    m_recordingMark->setToolTip(m_recordingText);
    m_recordingMark->setVisible(!path.isEmpty());
    // Without a recording the waiting text keeps its full 34-pixel height. With one, it shrinks to
    // the top 24 rows above the mark.
    m_waitingLabel->setGeometry(path.isEmpty() ? QRect(800, 4, 134, 34) : QRect(800, 0, 134, 24));
    updateToolTip();
}

bool ConnectForm::showsRecording() const
{
    return !m_recordingMark->isHidden();
}

void ConnectForm::setLinkNotice(const QString &notice)
{
    m_linkNotice = notice;
    updateToolTip();
}

void ConnectForm::updateToolTip()
{
    QStringList parts;
    // The tooltip lists waiting, journal problem, link notice and recording, in that order and one
    // per line; with none of them it is empty.
    if (showsWaiting()) parts << kWaitingText;
    if (!m_journalProblem.isEmpty()) parts << m_journalProblem;
    if (!m_linkNotice.isEmpty()) parts << m_linkNotice;
    if (!m_recordingText.isEmpty()) parts << m_recordingText;
    setToolTip(parts.join(QLatin1Char('\n')));
}

bool ConnectForm::showsWaiting() const
{
    // isHidden reflects showWaiting's choice even while the bar itself is not shown, where
    // isVisible would be false.
    return !m_waitingLabel->isHidden();
}

void ConnectForm::animationTick()
{
    // Frames run 2, 3, 4, 2 and so on: at 4 the frame drops to 1 and is stepped to 2. Grey face 1
    // therefore appears only through showConnected.
    if (m_connAnimFrame == 4) m_connAnimFrame = 1;
    ++m_connAnimFrame;
    showFace(m_connAnimFrame);
}

void ConnectForm::showFace(int face)
{
    m_face = face;
    // Each face is drawn when it is first shown: the first frame needs only one.
    QPixmap &picture = m_faces.at(face);
    if (picture.isNull()) picture = ConnectArtwork::ConnectButtonFace(face);
    m_button->setPicture(picture);
}

void ConnectForm::setIndicators(int picture)
{
    // m_indicatorPictures keeps each label's picture number for indicatorPicture.
    const QPixmap &pixmap = m_pictures.at(picture);
    for (int i = 0; i < kIndicatorCount; ++i) {
        m_indicatorPictures[i] = picture;
        m_indicators[i]->setPixmap(pixmap);
    }
}

void ConnectForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The band is painted under the children, so the pictures and labels sit on it.
    ConnectArtwork::PaintBackground(painter, rect());
}

bool ConnectForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_combo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true swallows Return and Enter in the port text; all other keys and events
        // pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ConnectForm::showPortName(const QString &name)
{
    // Only the text changes; activated is not emitted, so no disconnect is requested.
    m_combo->setEditText(name);
}
