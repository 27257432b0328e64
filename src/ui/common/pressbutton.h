// A picture button: a raised picture, and a pressed one while any mouse button is held down on
// it (kept until the release, wherever the pointer has gone), with a pointing-hand pointer.
#pragma once

#include <QImage>
#include <QWidget>

class PressButton : public QWidget
{
    Q_OBJECT
public:
    // With a border the button is the picture plus a flat one-pixel black frame around it.
    PressButton(const QImage &raised, const QImage &pressed, bool border,
                QWidget *parent = nullptr);

    bool showsPressed() const { return m_showsPressed; }
    const QImage &picture() const { return m_showsPressed ? m_pressed : m_raised; }

Q_SIGNALS:
    // A left press and release on the button; a release off the button is no click.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setShowsPressed(bool pressed);

    QImage m_raised;
    QImage m_pressed;
    bool m_border = false;
    bool m_showsPressed = false;
    bool m_leftHeld = false;
};
