#pragma once

// Pieces shared by the lifecycle stress tests and the long-run program: frame
// makers of changing sizes, calls made the way a host makes them, and the
// process's resident memory.

#include <OpenGLWidget/Image_YUV420P.h>

#include <QColor>
#include <QImage>
#include <QSize>

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>

class QOpenGLContext;
class QSurface;
class QWidget;

// A YUV 4:2:0 frame of `size` with planes of exactly the layout's lengths,
// filled with `luma` and neutral chroma.
Image_YUV420P yuvFrame(QSize size, char luma);

// The i-th size of a small, steadily changing sequence (odd sizes included).
QSize cycledSize(int i, QSize base);

// An RGBA image of the i-th cycled size, in a format that changes with i so
// that the conversion path is taken too.
QImage cycledImage(int i, QColor colour);

// Resident set size of this process, from /proc/self/statm.
std::size_t residentBytes();

// True when the build runs under AddressSanitizer, whose quarantine keeps
// freed memory resident and makes RSS figures meaningless.
constexpr bool builtWithAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Waits (bounded) until the widget has built its renderers in a live context.
bool waitUntilInitialised(QWidget* widget);

// The host's side of every library call: its own context is current before the
// call, and must be current again afterwards.
class HostContextGuard
{
public:
    HostContextGuard(QOpenGLContext* context, QSurface* surface);

    // `what` names the call in the list of calls that lost the context.
    template <typename Call>
    auto call(const char* what, Call&& libraryCall)
    {
        makeCurrent();
        if constexpr (std::is_void_v<decltype(libraryCall())>) {
            libraryCall();
            checkStillCurrent(what);
        } else {
            auto result = libraryCall();
            checkStillCurrent(what);
            return result;
        }
    }

    void makeCurrent();
    int callsChecked() const { return m_callsChecked; }
    // Each call that left another context (or none) current, with how often.
    const std::map<std::string, int>& callsThatLostTheContext() const { return m_lost; }

private:
    void checkStillCurrent(const char* what);

    QOpenGLContext* m_context;
    QSurface* m_surface;
    int m_callsChecked = 0;
    std::map<std::string, int> m_lost;
};
