/*
 * Copies one frame's bytes from the ring into a single buffer that setUp() allocates and
 * tearDown() releases. The input kind given at construction decides the buffer size, the row name
 * and which of the ring's frames are read.
 */
#include "FloorPath.h"

#include "FrameRing.h"
#include "PathNames.h"

#include <cstring>

FloorPath::FloorPath(FrameInput input)
    : m_input(input)
{
}

QString FloorPath::name() const
{
    return QString::fromLatin1(m_input == FrameInput::Yuv420 ? PathNames::floorYuv : PathNames::floorRgba);
}

void FloorPath::setUp(FrameRing& ring)
{
    const std::size_t bytes =
        m_input == FrameInput::Yuv420 ? FrameRing::yuvBytes(ring.size()) : FrameRing::rgbaBytes(ring.size());
    m_target.resize(int(bytes));
    // Writing the whole buffer here makes the system back its pages with memory before any frame
    // is pushed.
    m_target.fill(0);
}

void FloorPath::pushFrame(FrameRing& ring, int index)
{
    char* out = m_target.data();
    if (m_input == FrameInput::Rgba) {
        const QImage& image = ring.rgba(index);
        std::memcpy(out, image.constBits(), std::size_t(image.sizeInBytes()));
        return;
    }
    const Image_YUV420P& frame = ring.yuv(index);
    std::memcpy(out, frame.yData.constData(), std::size_t(frame.yData.size()));
    // The planes are packed back to back: at 1920x1080, U starts at byte 2073600 and V at 2592000.
    out += frame.yData.size();
    std::memcpy(out, frame.uData.constData(), std::size_t(frame.uData.size()));
    out += frame.uData.size();
    std::memcpy(out, frame.vData.constData(), std::size_t(frame.vData.size()));
}

void FloorPath::tearDown()
{
    m_target.clear();
}
