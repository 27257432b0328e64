// A picture button of the graph window: a raised picture, and a pressed one while any mouse
// button is held down on it (kept until the release, wherever the pointer has gone).
#pragma once

#include <QPixmap>
#include <QWidget>

class GraphImageButton : public QWidget
{
    Q_OBJECT
public:
    // With a border the button is the picture plus a flat one-pixel black frame around it.
    GraphImageButton(const QPixmap &raised, const QPixmap &pressed, bool border,
                     QWidget *parent = nullptr);

    bool showsPressed() const { return m_showsPressed; }

Q_SIGNALS:
    // A left press and release on the button; a release off the button is no click.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_raised;
    QPixmap m_pressed;
    bool m_border = false;
    bool m_showsPressed = false;
    bool m_leftHeld = false;
};
