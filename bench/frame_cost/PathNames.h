#pragma once

#include "ReferenceYuvWidget.h"

#include <QImage>
#include <QSize>
#include <QString>

// The paths' names: row labels of the table, and how the ratio columns and
// the target checks find their baselines.
namespace PathNames {

constexpr char floorYuv[] = "floor memcpy YUV";
constexpr char floorRgba[] = "floor memcpy RGBA";
constexpr char libraryYuv[] = "library YUV refresh+repaint";
// The library built from the base revision, loaded beside this tree's.
constexpr char baseLibrary[] = "base library";
constexpr char libraryYuvRefresh[] = "library YUV refresh only";
constexpr char libraryRgba[] = "library RGBA8888 refresh+repaint";
constexpr char libraryRgbaConverted[] = "library RGBA libyuv-converted+repaint";
constexpr char libraryTestShow[] = "library testShowYUV420Image+repaint";
constexpr char reference[] = "reference QOpenGLWidget YUV";
constexpr char sdl[] = "SDL2 update+copy+present";
constexpr char sdlUpdate[] = "SDL2 SDL_UpdateYUVTexture only";
constexpr char raster[] = "Qt raster libyuv+drawImage";

// refreshRGBAImage alone, one path per image format Qt itself paints into;
// the first is the baseline of the others.
struct RgbaRefresh
{
    QImage::Format format;
    const char* formatName;
    const char* path;
};
constexpr RgbaRefresh rgbaRefreshes[] = {
    { QImage::Format_RGBA8888, "RGBA8888", "library RGBA8888 refresh only" },
    { QImage::Format_RGB32, "RGB32", "library RGB32 refresh only" },
    { QImage::Format_ARGB32, "ARGB32", "library ARGB32 refresh only" },
    { QImage::Format_ARGB32_Premultiplied, "ARGB32_Premultiplied", "library ARGB32_Premultiplied refresh only" },
};


// The window a path shows its frames in: the frame's size, or half of it,
// where the frame is minified and needs mipmap levels.
enum class Window { FrameSize, HalfFrame };

inline QSize windowSize(Window window, QSize frame)
{
    return window == Window::HalfFrame ? frame / 2 : frame;
}

inline QString windowSuffix(Window window)
{
    return window == Window::HalfFrame ? QStringLiteral(", half-size window") : QString();
}

// "library YUV refresh+repaint" and its variants by library and window.
inline QString yuvRepaint(const QString& library, Window window)
{
    return library + QStringLiteral(" YUV refresh+repaint") + windowSuffix(window);
}

// The reference with its mipmaps made the library's way keeps the plain name.
inline QString referenceVariant(ReferenceYuvWidget::Mipmaps mipmaps, Window window)
{
    using Mipmaps = ReferenceYuvWidget::Mipmaps;
    const char* const how = mipmaps == Mipmaps::None       ? ", one level"
        : mipmaps == Mipmaps::GlAll                        ? ", glGenerateMipmap all levels"
        : mipmaps == Mipmaps::GlNeeded                     ? ", glGenerateMipmap needed levels"
        : mipmaps == Mipmaps::CpuAll                       ? ", CPU box filter all levels"
                                                           : "";
    return QLatin1String(reference) + QLatin1String(how) + windowSuffix(window);
}

} // namespace PathNames
