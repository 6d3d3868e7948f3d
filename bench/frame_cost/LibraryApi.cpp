/*
 * Supplies the same table of function pointers from two sources, the library linked into the
 * program or one opened with dlopen, so callers can drive either in the same way.
 */
#include "LibraryApi.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <dlfcn.h>

#include <cstdio>

const LibraryApi& LibraryApi::linked()
{
    static const LibraryApi api{ QStringLiteral("library"), &createOpenGLWidget, &destroyOpenGLWidget,
                                 &refreshYUV420Image };
    return api;
}

std::optional<LibraryApi> LibraryApi::load(const QString& path, const QString& name)
{
    // RTLD_NOW resolves all symbols at load, so a missing one fails here and not in the middle of
    // a timed frame.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), dlerror());
        return std::nullopt;
    }
    LibraryApi api{ name, reinterpret_cast<decltype(create)>(dlsym(handle, "createOpenGLWidget")),
                    reinterpret_cast<decltype(destroy)>(dlsym(handle, "destroyOpenGLWidget")),
                    reinterpret_cast<decltype(refreshYuv)>(dlsym(handle, "refreshYUV420Image")) };
    // dlsym gives null for a name it cannot find; a table with gaps is never returned.
    if (!api.create || !api.destroy || !api.refreshYuv) {
        std::fprintf(stderr, "%s lacks the exported functions\n", qPrintable(path));
        return std::nullopt;
    }
    return api;
}
