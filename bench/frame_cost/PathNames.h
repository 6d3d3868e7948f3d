#pragma once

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

} // namespace PathNames
