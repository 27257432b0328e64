// A page button of the live panel: a 60 x 21 face that lights up under the pointer, holding
// the mouse while lit so that the first move outside puts it back to normal.
#pragma once

#include <QImage>
#include <QWidget>

class PageButton : public QWidget
{
    Q_OBJECT
public:
    // normalFace 1..5; the highlighted face is normalFace + 5.
    PageButton(int normalFace, QWidget *parent = nullptr);

    int face() const { return m_face; } // the face shown now, 1..10

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setFace(int face);

    int m_normalFace = 1;
    int m_face = 1;
    QImage m_image;
    bool m_pressed = false;
};
