#pragma once

#include "FramePath.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// SDL2's renderer on its OpenGL driver: an IYUV streaming texture with linear
// scaling, vsync off. Either the whole frame (update, copy, present) or the
// texture update alone.
class SdlPath : public FramePath
{
public:
    enum class Mode { UpdateCopyPresent, UpdateOnly };
    explicit SdlPath(Mode mode);

    QString name() const override;
    FrameInput input() const override { return FrameInput::Yuv420; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;
    void tearDown() override;
    QString evidence() const override;

private:
    void update(const FrameRing& ring, int index);
    void roundTrip();

    Mode m_mode;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    void* m_display = nullptr;
    QString m_rendererName;
    int m_presents = 0;
    int m_pixelsRead = 0;
};
