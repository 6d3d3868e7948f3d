#pragma once

#include <QImage>

// The paths' names: row labels of the table, and how the ratio columns and
// the target checks find their baselines.
namespace PathNames {

constexpr char floorYuv[] = "floor memcpy YUV";
constexpr char floorRgba[] = "floor memcpy RGBA";
constexpr char libraryYuv[] = "library YUV refresh+repaint";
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

} // namespace PathNames
