#pragma once

// Qt meets a missing display (no DISPLAY or WAYLAND_DISPLAY, or a server that
// does not answer) with three lines, one of them "Reinstalling the
// application may fix this problem", and an abort. While one of these lives,
// Qt's messages are held back; if the platform cannot start, the player says
// what to do in one line and exits with 1. Qt's messages are passed on when
// it is released or goes.
class PlatformStart
{
public:
    PlatformStart();
    ~PlatformStart();
    PlatformStart(const PlatformStart&) = delete;
    PlatformStart& operator=(const PlatformStart&) = delete;

    // The platform is up: Qt's messages go out as they came, and from now on directly.
    void release();

private:
    bool m_holding = true;
};
