#pragma once

#include <QByteArray>

#include <vector>

// Byte buffers for converted frames, reused only once every frame that held
// one has let it go: steady playback allocates nothing, and a frame still
// queued or shown is never written into.
class BufferPool
{
public:
    struct Buffer
    {
        QByteArray bytes; // shared with the pool, which only watches whether others still hold it
        uchar* data;      // where to write; valid while `bytes` lives
    };

    // A buffer of exactly `size` bytes, contents undefined.
    Buffer take(qsizetype size);

private:
    static Buffer handOut(QByteArray& buffer);

    std::vector<QByteArray> m_buffers;
};
