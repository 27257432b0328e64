// The last few items of a stream of any length, in memory bounded by how many are kept: a file
// longer than a log gives its last log's worth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T> class LastKept
{
public:
    explicit LastKept(std::size_t capacity) : m_capacity(capacity) {}

    void add(T item)
    {
        if (m_items.size() < m_capacity)
            m_items.push_back(std::move(item));
        else
            m_items[std::size_t(m_seen % m_capacity)] = std::move(item);
        ++m_seen;
    }

    // Every item added, kept or not.
    std::int64_t seen() const { return m_seen; }
    std::size_t size() const { return m_items.size(); }

    // The kept items, oldest first; the ring is empty after.
    std::vector<T> takeInOrder()
    {
        const std::size_t first =
            m_items.size() < m_capacity ? 0 : std::size_t(m_seen % m_capacity);
        std::vector<T> out;
        out.reserve(m_items.size());
        for (std::size_t i = 0; i < m_items.size(); ++i)
            out.push_back(std::move(m_items[(first + i) % m_items.size()]));
        m_items.clear();
        return out;
    }

private:
    std::size_t m_capacity;
    std::vector<T> m_items;
    std::int64_t m_seen = 0;
};
