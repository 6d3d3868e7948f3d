/*
 * Measures SDL2 showing YUV frames, either as update, copy and present or as the texture update
 * alone. setUp() builds the window, renderer and texture, pushFrame() runs one timed frame, and
 * tearDown() releases everything. In the full mode a pixel readback and an X round trip make each
 * frame's work finish inside the call that is being timed. The counters record how often that
 * happened, for evidence().
 */
#include "SdlPath.h"

#include "FrameRing.h"
#include "PathNames.h"

#include <QOpenGLContext>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

SdlPath::SdlPath(Mode mode)
    : m_mode(mode)
{
}

QString SdlPath::name() const
{
    return QString::fromLatin1(m_mode == Mode::UpdateCopyPresent ? PathNames::sdl : PathNames::sdlUpdate);
}

void SdlPath::setUp(FrameRing& ring)
{
    // SDL tracks its own current context; leave none of Qt's current under it.
    if (QOpenGLContext* qtContext = QOpenGLContext::currentContext())
        qtContext->doneCurrent();

    // SDL reads the driver and vsync hints when it creates the renderer and the scale quality when
    // it creates the texture, so all three have to be set first.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_InitSubSystem: %s\n", SDL_GetError());
        return;
    }
    const QSize size = ring.size();
    m_window = SDL_CreateWindow("frame_cost SDL2", 0, 0, size.width(), size.height(), SDL_WINDOW_OPENGL);
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, size.width(),
                                  size.height());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(m_renderer, &info);
    // Copied into a QString so that evidence() can name the driver SDL actually chose.
    m_rendererName = QString::fromLatin1(info.name);

    SDL_SysWMinfo wm;
    // SDL_GetWindowWMInfo() needs the caller's SDL version filled in to know the layout of the
    // struct.
    SDL_VERSION(&wm.version);
    // On another window system m_display stays null and roundTrip() does nothing.
    if (SDL_GetWindowWMInfo(m_window, &wm) && wm.subsystem == SDL_SYSWM_X11)
        m_display = wm.info.x11.display;

    // Let the window map before the first timed frame.
    SDL_PumpEvents();
    roundTrip();
    // Zeroed last, so that only pushed frames are counted.
    m_presents = 0;
    m_pixelsRead = 0;
}

void SdlPath::update(const FrameRing& ring, int index)
{
    const Image_YUV420P& frame = ring.yuv(index);
    const auto* y = reinterpret_cast<const Uint8*>(frame.yData.constData());
    const auto* u = reinterpret_cast<const Uint8*>(frame.uData.constData());
    const auto* v = reinterpret_cast<const Uint8*>(frame.vData.constData());
    // The strides assume tightly packed planes: at width 1920, 1920 bytes per luma row and 960 per
    // chroma row. The null rectangle replaces the whole texture.
    SDL_UpdateYUVTexture(m_texture, nullptr, y, frame.width, u, frame.width / 2, v, frame.width / 2);
}

void SdlPath::pushFrame(FrameRing& ring, int index)
{
    update(ring, index);
    // Nothing is presented in this mode, so m_presents stays 0 and evidence() returns an empty
    // string.
    if (m_mode == Mode::UpdateOnly)
        return;
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    // Reading one pixel back waits for the draw to finish, as glFinish does
    // for the Qt paths.
    Uint32 pixel = 0;
    const SDL_Rect one{ 0, 0, 1, 1 };
    // Has to come before the present, after which the back buffer's contents are undefined.
    if (SDL_RenderReadPixels(m_renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel) == 0)
        ++m_pixelsRead;
    SDL_RenderPresent(m_renderer);
    ++m_presents;
    roundTrip();
}

void SdlPath::roundTrip()
{
    // XSync returns once the X server has handled all requests sent so far. False keeps the events
    // already queued for SDL to read. The connection belongs to SDL and is not closed here.
    if (m_display)
        XSync(static_cast<Display*>(m_display), False);
}

void SdlPath::tearDown()
{
    // The reverse of the creation order: destroying a renderer also frees its textures, so the
    // texture must go first to avoid a second release.
    SDL_DestroyTexture(m_texture);
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_display = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The note about the X display follows m_display at the time of the call, and tearDown() clears
// that pointer, so ask before tearing down.
QString SdlPath::evidence() const
{
    if (m_presents == 0)
        return QString();
    return QStringLiteral("renderer %1, %2 pixels read back for %3 presents%4")
        .arg(m_rendererName)
        .arg(m_pixelsRead)
        .arg(m_presents)
        .arg(m_display ? QString() : QStringLiteral(", no X display to sync with"));
}
