#include "linewriter.h"

#include "frameencoder.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace {

qint64 SteadyNowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

LineWriter::LineWriter(LinePlan plan, std::function<void()> done)
    : m_plan(plan), m_done(std::move(done)), m_thread([this] { run(); })
{
}

LineWriter::~LineWriter()
{
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

bool LineWriter::sleepUntil(qint64 steadyNs)
{
    // In short steps, so a stop is noticed within a few milliseconds.
    for (;;) {
        if (m_stop) return false;
        const qint64 now = SteadyNowNs();
        if (now >= steadyNs) return true;
        const qint64 step = std::min<qint64>(steadyNs - now, 5'000'000);
        timespec ts{time_t(step / 1'000'000'000), long(step % 1'000'000'000)};
        ::nanosleep(&ts, nullptr);
    }
}

bool LineWriter::writeByte(char byte)
{
    for (;;) {
        if (m_stop) return false;
        const ssize_t n = ::write(m_plan.master, &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The reader does not take the bytes (stopped, or slower than the flood).
            pollfd out{m_plan.master, POLLOUT, 0};
            ::poll(&out, 1, 50);
            continue;
        }
        return false; // the line is gone
    }
    if (m_plan.teeMaster >= 0) {
        [[maybe_unused]] const ssize_t t = ::write(m_plan.teeMaster, &byte, 1);
    }
    return true;
}

void LineWriter::run()
{
    // A meter's UART is never late: ask for real-time priority, so a busy machine holds the
    // stand-in up as little as possible (refused without the right, and then it does its best).
    sched_param param{};
    param.sched_priority = 10;
    m_realTime = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param) == 0;

    if (!sleepUntil(SteadyNowNs() + qint64(m_plan.startDelay * 1e9))) return;
    if (m_plan.floodSeconds > 0) {
        const qint64 end = SteadyNowNs() + qint64(m_plan.floodSeconds * 1e9);
        QRandomGenerator random(7);
        char chunk[4096];
        while (!m_stop && SteadyNowNs() < end) {
            for (char &c : chunk)
                c = char(random.bounded(256));
            const ssize_t n = ::write(m_plan.master, chunk, sizeof chunk);
            if (n > 0) {
                m_flooded += quint64(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd out{m_plan.master, POLLOUT, 0};
                ::poll(&out, 1, 50);
            } else if (!(n < 0 && errno == EINTR)) {
                return;
            }
        }
        // The meter then pauses as it does between frames, so a reader can align again.
        if (!sleepUntil(SteadyNowNs() + 100'000'000)) return;
    }
    const double periodNs = std::max(kFrameSize * kByteNs, 1e9 / m_plan.rate);
    const qint64 start = SteadyNowNs();
    for (quint64 index = 0; m_plan.count < 0 || index < quint64(m_plan.count); ++index) {
        const MeterFrame frame = EncodeFrame(ScenarioFrame(m_plan.scenario, index));
        for (int b = 0; b < kFrameSize; ++b) {
            const qint64 due = start + qint64(double(index) * periodNs + b * kByteNs);
            if (!sleepUntil(due) || !writeByte(char(frame[std::size_t(b)]))) return;
        }
        ++m_sent;
    }
    if (m_done) m_done();
}
