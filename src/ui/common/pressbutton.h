// The one picture button of every window: a raised picture, a pressed one while any mouse
// button is held down on it (kept until the release, wherever the pointer has gone), and
// optionally a lit one while the pointer is over it. Only a left press and release on the
// button is a click.
#pragma once

#include <QAbstractButton>
#include <QImage>

class PressButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PressButton(QWidget *parent = nullptr);

    // A null pressed picture: no pressed look.
    void setPictures(const QImage &raised, const QImage &pressed);
    // The same picture at rest and pressed (a button whose picture tells its state instead).
    void setPicture(const QPixmap &picture);
    // Lit while the pointer is over the button: the button holds the mouse while lit, so the
    // first move reported outside puts it back; the edges count as inside.
    void setLitPicture(const QImage &lit);
    // A flat one-pixel black frame around the picture; the button grows by it.
    void setFramed(bool framed);

    bool showsPressed() const { return m_showsPressed; }
    bool isLit() const { return m_lit; }
    const QImage &picture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setShowsPressed(bool pressed);
    void setLit(bool lit);
    int frameWidth() const { return m_framed ? 1 : 0; }

    QImage m_raised;
    QImage m_pressed;
    QImage m_litPicture;
    bool m_framed = false;
    bool m_showsPressed = false;
    bool m_lit = false;
    bool m_leftHeld = false;
};
