#include "convert/BufferPool.h"

#include "convert/PaddedLayout.h"

#include <algorithm>

namespace {

// Enough for the planes of a few frames in flight (being made, rotated,
// waiting, shown).
constexpr size_t poolCapacity = 16;

void releaseBuffer(void* buffer)
{
    delete static_cast<QByteArray*>(buffer);
}

// Makes room for one more entry: forgets a free entry first, otherwise the
// oldest, which its holders free when they are done with it.
template <typename Entry, typename IsFree>
void makeRoom(std::vector<Entry>& entries, IsFree isFree)
{
    if (entries.size() < poolCapacity)
        return;
    const auto unused = std::find_if(entries.begin(), entries.end(), isFree);
    entries.erase(unused != entries.end() ? unused : entries.begin());
}

} // namespace

BufferPool::Buffer BufferPool::take(qsizetype size)
{
    // isDetached(): the pool holds the only reference, so no frame uses it.
    const auto reusable = std::find_if(m_buffers.begin(), m_buffers.end(), [size](const QByteArray& buffer) {
        return buffer.isDetached() && buffer.size() == size;
    });
    if (reusable != m_buffers.end())
        return handOut(*reusable);
    makeRoom(m_buffers, [](const QByteArray& buffer) { return buffer.isDetached(); });
    m_buffers.emplace_back(size, Qt::Uninitialized);
    return handOut(m_buffers.back());
}

BufferPool::Buffer BufferPool::handOut(QByteArray& buffer)
{
    // data() before the copy: once shared, it would detach and hand out a private copy.
    uchar* const data = reinterpret_cast<uchar*>(buffer.data());
    return {buffer, data};
}

BufferPool::Image BufferPool::takeImage(const PaddedLayout& layout, QSize size, QImage::Format format)
{
    const int bytesPerLine = layout.lineSizes()[0];
    const auto reusable = std::find_if(m_images.begin(), m_images.end(), [&](const PooledImage& entry) {
        return entry.image.isDetached() && entry.image.size() == size && entry.image.format() == format
            && entry.image.bytesPerLine() == bytesPerLine;
    });
    if (reusable != m_images.end())
        return {reusable->image, reusable->bits};
    makeRoom(m_images, [](const PooledImage& entry) { return entry.image.isDetached(); });
    // The image is made once over a buffer of its own and keeps that buffer
    // until its last copy is gone, whether or not the pool still holds it.
    // It is read-only to its holders, so that none of them detaches a copy.
    QByteArray storage(layout.bufferSize(), Qt::Uninitialized);
    uint8_t* planes[4];
    layout.planesIn(reinterpret_cast<uchar*>(storage.data()), planes);
    QImage image(static_cast<const uchar*>(planes[0]), size.width(), size.height(), bytesPerLine, format,
                 releaseBuffer, new QByteArray(storage));
    m_images.push_back({image, planes[0]});
    return {image, planes[0]};
}
