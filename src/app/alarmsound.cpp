#include "alarmsound.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <numbers>
#include <QByteArray>
#include <QMetaObject>

namespace {

// Three beeps of 880 Hz, each faded in and out so that it does not click.
constexpr int kBeeps = 3;
constexpr double kBeepSeconds = 0.15;
constexpr double kGapSeconds = 0.1;
constexpr double kFadeSeconds = 0.005;
constexpr double kPitch = 880;
constexpr double kLoudness = 0.35;

// ALSA writes its own complaints to stderr; the reason is told once, in words, instead.
void Quiet(const char *, int, const char *, int, const char *, ...) {}

// Plays the samples on the default device to the end; the reason when it cannot.
QString PlayOnDefaultDevice(const QByteArray &samples)
{
    snd_lib_error_set_handler(&Quiet);
    snd_pcm_t *pcm = nullptr;
    // Not blocking to open: a device held by someone else is a failure, not a wait.
    int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (error < 0) return QString::fromLocal8Bit(snd_strerror(error));
    snd_pcm_nonblock(pcm, 0);
    error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               kAlarmToneRate, 1, 200000);
    const auto *data = reinterpret_cast<const qint16 *>(samples.constData());
    snd_pcm_uframes_t left = snd_pcm_uframes_t(samples.size()) / sizeof(qint16);
    while (error >= 0 && left > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
        if (written < 0) {
            error = snd_pcm_recover(pcm, int(written), 1);
            continue;
        }
        data += written;
        left -= snd_pcm_uframes_t(written);
    }
    if (error >= 0) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return error < 0 ? QString::fromLocal8Bit(snd_strerror(error)) : QString();
}

} // namespace

QByteArray AlarmTone()
{
    const int beep = int(kBeepSeconds * kAlarmToneRate);
    const int gap = int(kGapSeconds * kAlarmToneRate);
    const int fade = int(kFadeSeconds * kAlarmToneRate);
    QByteArray out(qsizetype(kBeeps * (beep + gap)) * qsizetype(sizeof(qint16)), '\0');
    auto *samples = reinterpret_cast<qint16 *>(out.data());
    for (int b = 0; b < kBeeps; ++b) {
        for (int i = 0; i < beep; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(beep - i) / fade});
            const double wave = std::sin(2 * std::numbers::pi * kPitch * i / kAlarmToneRate);
            samples[b * (beep + gap) + i] =
                qint16(std::lround(32767 * kLoudness * envelope * wave));
        }
    }
    return out;
}

AlarmSound::AlarmSound(QObject *parent) : QObject(parent) {}

AlarmSound::~AlarmSound()
{
    if (m_thread.joinable()) m_thread.join();
}

void AlarmSound::play()
{
    if (m_playing) return;
    if (m_thread.joinable()) m_thread.join();
    m_playing = true;
    ++m_plays;
    m_thread = std::thread([this] {
        const QString problem = PlayOnDefaultDevice(AlarmTone());
        if (!problem.isEmpty()) {
            QMetaObject::invokeMethod(
                this,
                [this, problem] {
                    if (m_told) return;
                    m_told = true;
                    Q_EMIT unavailable(
                        QStringLiteral("the alarm sound cannot be played: %1").arg(problem));
                },
                Qt::QueuedConnection);
        }
        m_playing = false;
    });
}
