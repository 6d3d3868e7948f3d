#pragma once

#include <QString>

#include <optional>

class QImage;
class QWidget;
struct Image_YUV420P;

// The library's exported functions, either this tree's (linked into the
// benchmark) or those of another build of the library loaded at run time,
// so that one run compares the two.
struct LibraryApi
{
    QString name;
    QWidget* (*create)(QWidget* parent);
    void (*destroy)(QWidget* widget);
    void (*refreshYuv)(QWidget* widget, Image_YUV420P* frame);

    static const LibraryApi& linked();
    // Loads the shared library at `path` into a namespace of its own
    // (RTLD_LOCAL | RTLD_DEEPBIND, so that its calls stay inside it); null,
    // with a message, when it cannot be loaded. It stays loaded.
    static std::optional<LibraryApi> load(const QString& path, const QString& name);
};
