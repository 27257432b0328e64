// The one way the program's threads share anything: values handed over a bounded queue. The
// producer is refused when the queue is full (and is woken when there is room again), so no
// queue grows without bound; the consumer is woken when something arrives. Every value is
// passed under the queue's own lock, which ThreadSanitizer sees.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

template <typename T> class HandOff
{
public:
    using Wake = std::function<void()>;

    explicit HandOff(std::size_t capacity) : m_capacity(capacity) {}
    HandOff(const HandOff &) = delete;
    HandOff &operator=(const HandOff &) = delete;

    // onItems runs on the producer's thread when the queue stops being empty; onRoom on the
    // consumer's thread when a queue that was full has room again. They run under the queue's
    // lock, so once a wake is replaced the old one is never running: a wake only signals (posts
    // an event, writes a descriptor) and never touches this queue.
    void setOnItems(Wake wake)
    {
        std::lock_guard lock(m_mutex);
        m_onItems = std::move(wake);
    }
    void setOnRoom(Wake wake)
    {
        std::lock_guard lock(m_mutex);
        m_onRoom = std::move(wake);
    }

    // False, with the value left with the caller, when the queue is full.
    bool tryPush(T &value) { return put(value, false); }
    // Taken whatever the bound: for the few values the producer bounds by their nature (a
    // command, a status, the frames a closing port still gave).
    void push(T value) { put(value, true); }

    // What waits, oldest first: at most `max`.
    std::vector<T> take(std::size_t max = static_cast<std::size_t>(-1))
    {
        std::vector<T> out;
        std::lock_guard lock(m_mutex);
        const bool wasFull = m_queue.size() >= m_capacity;
        const std::size_t n = std::min(max, m_queue.size());
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        if (wasFull && m_queue.size() < m_capacity && m_onRoom) m_onRoom();
        return out;
    }

    // For a consumer thread with nothing else to wait for: until something waits, or until the
    // deadline. True when something waits.
    bool waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_until(lock, deadline, [this] { return !m_queue.empty(); });
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [this] { return !m_queue.empty(); });
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_queue.size();
    }
    std::size_t capacity() const { return m_capacity; }

private:
    bool put(T &value, bool always)
    {
        std::lock_guard lock(m_mutex);
        if (!always && m_queue.size() >= m_capacity) return false;
        const bool first = m_queue.empty();
        m_queue.push_back(std::move(value));
        m_arrived.notify_one();
        if (first && m_onItems) m_onItems();
        return true;
    }

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<T> m_queue;
    Wake m_onItems;
    Wake m_onRoom;
};
