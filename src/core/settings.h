// What the program remembers between runs (the full scale, window places, the last folder,
// the alarm limits),
// in the platform's settings file. Without a file nothing is remembered, so tests and tools
// never touch the user's settings.
#pragma once

#include "alarmrules.h"

#include <memory>
#include <optional>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QSettings;

class Settings
{
public:
    // Remembers nothing.
    Settings();
    // Remembers in this file (INI form).
    explicit Settings(const QString &file);
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    // The platform's place for the program's settings (~/.config/vantrel/vantrel.conf); needs
    // the application and organization names set.
    static QString defaultFile();

    bool remembers() const { return m_settings != nullptr; }

    // The charts' full scale as the box showed it; empty when none is remembered.
    QString fullScale() const;
    void setFullScale(const QString &text);

    // A top-level window's frame (place and size) when it was last left; none when unknown.
    std::optional<QRect> windowFrame(const QString &window) const;
    void setWindowFrame(const QString &window, const QRect &frame);
    // A resizable window's size inside its frame when it was last left; none when unknown.
    std::optional<QSize> windowSize(const QString &window) const;
    void setWindowSize(const QString &window, const QSize &size);

    // The recording's interval in seconds (0: every reading); none when none is remembered.
    std::optional<double> recordingInterval() const;
    void setRecordingInterval(double seconds);

    // The folder of the file last saved or opened; empty when none is remembered.
    QString lastFolder() const;
    void rememberFolderOf(const QString &file);

    // The alarm limits and how alarms are told; all off when none are remembered.
    AlarmSettings alarms() const;
    void setAlarms(const AlarmSettings &alarms);

    // Writes what changed to the file now.
    void sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

// Whether a window's frame lies whole on one of the screens' available areas: a place that
// does not (a screen unplugged, a smaller resolution) is not used.
bool FitsOnScreens(const QRect &frame, const QList<QRect> &screenAreas);
