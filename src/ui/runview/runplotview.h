// The run view's drawing: paints the model (PaintRunView) and turns the pointer and keys into
// the user's moves. The wheel zooms the time about the pointer (with Ctrl the values, with
// Shift it pans), a drag zooms to its rectangle (a flat one only the time), a drag with Shift
// selects a stretch for the statistics, a click clears it, a double click shows the whole run;
// Home, End, +, -, the arrows, Page Up/Down, 0 and Escape do the same from the keyboard.
#pragma once

#include "core/runrange.h"
#include "runtextcache.h"

#include <optional>
#include <QImage>
#include <QWidget>

class RunViewModel;

class RunPlotView : public QWidget
{
    Q_OBJECT
public:
    explicit RunPlotView(RunViewModel &model, QWidget *parent = nullptr);

    // Said in the plot while there is nothing else to show (a file being read).
    void setStatus(const QString &status);
    // Where the plot lies in the widget now.
    QRect plotRect() const;

    // The user's moves, also for the window's buttons: zoom about the middle, pan by a share
    // of the width shown, or put a range in place.
    void zoomBy(double factor);
    void panBy(double fraction);
    void applyRange(const RunRange &range);

Q_SIGNALS:
    // The user moved what is shown (followed or not).
    void rangeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    RunViewModel &m_model;
    QString m_status;
    std::optional<QPoint> m_pressAt;
    QPoint m_dragTo;
    bool m_selecting = false;
    std::optional<int> m_pointerX;
    QImage m_plotBuffer; // the plot is drawn here, then copied in (PaintRunView)
    RunTextCache m_texts;
};
