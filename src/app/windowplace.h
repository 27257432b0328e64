// A top-level window kept where the user left it, across runs: put back at its remembered
// place when that still lies whole on a screen, and remembered as it closes.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class QWidget;
class Settings;

class WindowPlace : public QObject
{
    Q_OBJECT
public:
    enum class Sizing
    {
        Fixed,
        Resizable, // its size is remembered too
    };
    // Watches the window (and goes with it).
    WindowPlace(Settings &settings, const QString &name, QWidget *window,
                Sizing sizing = Sizing::Fixed);

    // Moves the window to its remembered place; false (and nothing moved) when none is
    // remembered or it fits on no screen now. A resizable window takes its remembered size
    // first, made to fit the largest screen.
    bool restore();
    // Remembers where the window is now.
    void remember();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Settings &m_settings;
    QString m_name;
    QWidget *m_window;
    Sizing m_sizing;
};

// The available areas of the screens as they are now.
QList<QRect> ScreenAreas();
