#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

class PaddedLayout;

// Byte buffers and images for converted frames, reused only once every frame
// that held one has let it go: steady playback allocates nothing, and a frame
// still queued or shown is never written into.
class BufferPool
{
public:
    struct Buffer
    {
        QByteArray bytes; // shared with the pool, which only watches whether others still hold it
        uchar* data;      // where to write; valid while `bytes` lives
    };
    struct Image
    {
        QImage image; // shared with the pool, like Buffer::bytes
        uchar* bits;  // where to write: the first line, as `layout` placed it
    };

    // A buffer of exactly `size` bytes, contents undefined.
    Buffer take(qsizetype size);
    // An image of `size` and `format` (4 bytes a pixel) whose lines lie as
    // `layout` says, for writers that need its alignment and spare bytes.
    Image takeImage(const PaddedLayout& layout, QSize size, QImage::Format format);

private:
    struct PooledImage
    {
        QImage image;
        uchar* bits;
    };

    static Buffer handOut(QByteArray& buffer);

    std::vector<QByteArray> m_buffers;
    std::vector<PooledImage> m_images;
};
