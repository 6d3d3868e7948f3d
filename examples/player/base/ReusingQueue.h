#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A first-in first-out queue that keeps its storage: once it has held its
// most pictures, pushing and taking allocate nothing (std::deque allocates a
// block every few elements as large as a picture's). Taken slots stay at the
// front, moved from, until they are half the storage; then the waiting
// elements move down over them.
template <typename T>
class ReusingQueue
{
public:
    bool empty() const { return m_oldest == m_slots.size(); }
    std::size_t size() const { return m_slots.size() - m_oldest; }
    T& front() { return m_slots[m_oldest]; }
    const T& front() const { return m_slots[m_oldest]; }
    const T& back() const { return m_slots.back(); }

    void push_back(T value)
    {
        if (m_oldest > 0 && m_oldest * 2 >= m_slots.size()) {
            m_slots.erase(m_slots.begin(), m_slots.begin() + std::ptrdiff_t(m_oldest));
            m_oldest = 0;
        }
        m_slots.push_back(std::move(value));
    }

    T take_front()
    {
        T value = std::move(m_slots[m_oldest]);
        if (++m_oldest == m_slots.size())
            clear();
        return value;
    }

    void clear()
    {
        m_slots.clear(); // keeps the capacity
        m_oldest = 0;
    }

private:
    std::vector<T> m_slots;
    std::size_t m_oldest = 0;
};
