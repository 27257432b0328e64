// The tone an alarm's rise plays once: a few short beeps made in code and played through
// ALSA's default device (on a desktop, the sound server behind it), on a thread of its own.
#pragma once

#include <atomic>
#include <QObject>
#include <QString>
#include <thread>

class AlarmSound : public QObject
{
    Q_OBJECT
public:
    explicit AlarmSound(QObject *parent = nullptr);
    // Waits for a tone still playing (it lasts under a second).
    ~AlarmSound() override;

    // Plays the tone unless it is playing already.
    void play();
    bool playing() const { return m_playing; }
    // Tones started so far.
    int plays() const { return m_plays; }

Q_SIGNALS:
    // Once: no sound device could play it. The program goes on.
    void unavailable(const QString &reason);

private:
    std::thread m_thread;
    std::atomic<bool> m_playing{false};
    bool m_told = false;
    int m_plays = 0;
};

// The tone's samples: signed 16-bit mono at kAlarmToneRate.
inline constexpr unsigned kAlarmToneRate = 48000;
QByteArray AlarmTone();
