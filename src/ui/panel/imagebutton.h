// A 42 x 42 image button with a flat black border: a 40 x 40 picture that may change while
// a mouse button is held and after it is released.
#pragma once

#include <functional>
#include <QImage>
#include <QWidget>

class ImageButton : public QWidget
{
    Q_OBJECT
public:
    // pictures(n) draws picture n; the button starts on startPicture, shows pressedPicture
    // while a mouse button is held and releasedPicture after the release.
    ImageButton(std::function<QImage(int)> pictures, int startPicture, int pressedPicture,
                int releasedPicture, QWidget *parent = nullptr);

    int picture() const { return m_picture; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setPicture(int picture);

    std::function<QImage(int)> m_pictures;
    int m_pressedPicture = 0;
    int m_releasedPicture = 0;
    int m_picture = -1;
    QImage m_image;
    bool m_leftPressed = false;
};
