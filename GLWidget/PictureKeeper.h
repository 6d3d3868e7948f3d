#pragma once

#include <OpenGLWidget/Image_YUV420P.h>

#include <QImage>

class ShaderBase;
class ShaderRect;
class ShaderYUV420;

// Carries the widget's pictures over a context re-creation (a move into
// another window, a dock widget floated): what both renderers last received
// and which of them was shown, read back from the old context just before it
// goes and uploaded into the renderers built in the new one.
class PictureKeeper
{
public:
    // Reads both renderers back in the current context, which must be theirs.
    void keep(ShaderRect& rgba, ShaderYUV420& yuv, const ShaderBase* shown);
    // Uploads what was kept into the new renderers, in the current context,
    // and forgets it. Returns the new renderer of the kind that was shown, or
    // null when none was.
    ShaderBase* restore(ShaderRect& rgba, ShaderYUV420& yuv);

private:
    enum class Shown { None, Rgba, Yuv };

    QImage m_rgba;
    Image_YUV420P m_yuv;
    Shown m_shown = Shown::None;
};
