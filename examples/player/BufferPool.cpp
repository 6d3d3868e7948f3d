#include "BufferPool.h"

#include <algorithm>

namespace {

// Enough for the planes of a few frames in flight (being made, waiting, shown).
constexpr size_t poolCapacity = 16;

} // namespace

BufferPool::Buffer BufferPool::take(qsizetype size)
{
    // isDetached(): the pool holds the only reference, so no frame uses it.
    const auto reusable = std::find_if(m_buffers.begin(), m_buffers.end(), [size](const QByteArray& buffer) {
        return buffer.isDetached() && buffer.size() == size;
    });
    if (reusable != m_buffers.end())
        return handOut(*reusable);

    if (m_buffers.size() >= poolCapacity) {
        // Forget a free buffer of another size first; otherwise the oldest,
        // which its holders free when they are done with it.
        const auto unused = std::find_if(m_buffers.begin(), m_buffers.end(),
                                         [](const QByteArray& buffer) { return buffer.isDetached(); });
        m_buffers.erase(unused != m_buffers.end() ? unused : m_buffers.begin());
    }
    m_buffers.emplace_back(size, Qt::Uninitialized);
    return handOut(m_buffers.back());
}

BufferPool::Buffer BufferPool::handOut(QByteArray& buffer)
{
    // data() before the copy: once shared, it would detach and hand out a private copy.
    uchar* const data = reinterpret_cast<uchar*>(buffer.data());
    return {buffer, data};
}
