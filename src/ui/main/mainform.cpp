#include "mainform.h"

#include "prompts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

MainForm::MainForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(kMainCaption);
    // No maximize button, hence no Maximize or Restore command; minimize and close stay.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    setAutoFillBackground(true);

    // Until the window system tells the size of its frame, the client takes the whole size.
    setFixedSize(kOuterSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame(QPoint(), kOuterSize);
        frame.moveCenter(area.center());
        // On a screen smaller than the window the caption stays reachable.
        move(qMax(frame.left(), area.left()), qMax(frame.top(), area.top()));
    }
}

void MainForm::placePanels(QWidget *connectBar, QWidget *livePanel, QWidget *dataTable)
{
    const struct
    {
        QWidget *panel;
        QRect place;
    } places[] = {
        {connectBar, QRect(0, 0, 938, 40)},
        {livePanel, QRect(0, 40, 500, 600)},
        {dataTable, QRect(500, 40, 438, 600)},
    };
    for (const auto &entry : places) {
        if (!entry.panel) continue;
        entry.panel->setParent(this, Qt::Widget);
        entry.panel->setGeometry(entry.place);
        entry.panel->show();
    }
}

void MainForm::closeEvent(QCloseEvent *event)
{
    Q_EMIT closing();
    event->accept();
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleKeepSize();
}

void MainForm::moveEvent(QMoveEvent *event)
{
    // The frame's size is often known only once the window system has placed the window.
    QWidget::moveEvent(event);
    scheduleKeepSize();
}

void MainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleKeepSize();
}

void MainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) scheduleKeepSize();
}

void MainForm::scheduleKeepSize()
{
    // Changing the geometry from inside a geometry event would recurse; do it right after.
    if (m_keepSizePending) return;
    m_keepSizePending = true;
    QMetaObject::invokeMethod(this, &MainForm::keepSize, Qt::QueuedConnection);
}

void MainForm::keepSize()
{
    m_keepSizePending = false;
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) return;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        setWindowState(state & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        return; // the state change comes back here with the normal geometry
    }
    const QSize decoration = frameGeometry().size() - size();
    const QSize client = kOuterSize - decoration;
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}
