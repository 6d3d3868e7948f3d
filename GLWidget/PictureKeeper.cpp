#include "PictureKeeper.h"

#include "GLShader/ShaderRect.h"
#include "GLShader/ShaderYUV420.h"

namespace {

// The widget hands every RGBA frame to this unit.
constexpr int rgbaUnit = 0;

} // namespace

void PictureKeeper::keep(ShaderRect& rgba, ShaderYUV420& yuv, const ShaderBase* shown)
{
    m_rgba = rgba.currentFrame(rgbaUnit);
    m_yuv = yuv.currentFrame();
    if (shown == &rgba)
        m_shown = Shown::Rgba;
    else if (shown == &yuv)
        m_shown = Shown::Yuv;
    else
        m_shown = Shown::None;
}

ShaderBase* PictureKeeper::restore(ShaderRect& rgba, ShaderYUV420& yuv)
{
    // A renderer that never received a frame gets none now either.
    if (!m_rgba.isNull())
        rgba.refreshFrameRGBA(m_rgba, rgbaUnit);
    if (m_yuv.isValid())
        yuv.refreshFrameYUV420(m_yuv);
    const Shown shown = m_shown;
    m_rgba = QImage();
    m_yuv.clear();
    m_shown = Shown::None;
    switch (shown) {
    case Shown::Rgba:
        return &rgba;
    case Shown::Yuv:
        return &yuv;
    case Shown::None:
        break;
    }
    return nullptr;
}
