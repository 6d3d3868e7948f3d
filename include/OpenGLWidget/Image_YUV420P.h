#pragma once

#include <QByteArray>
#include <QMetaType>

#include <utility>

// One planar YUV 4:2:0 frame: a full-resolution Y plane and U, V planes of
// (width / 2) x (height / 2) samples, each plane tightly packed, top row first,
// one byte per sample. Copies share their planes (Qt's implicit sharing), so
// copying or assigning a frame copies no pixel data.
//
// Hosts fill one through the public fields and pass it to refreshYUV420Image().
// Everything here is inline, so a host needs this header alone. It is a Qt
// metatype, so a decoder thread can hand frames to the GUI thread through a
// queued signal (string-based connections also need
// qRegisterMetaType<Image_YUV420P>() once).
struct Image_YUV420P
{
    int width;
    int height;
    QByteArray yData;
    QByteArray uData;
    QByteArray vData;

    Image_YUV420P() : width(0), height(0) {}

    // Takes over the planes of `other`, which become empty; its size is kept.
    Image_YUV420P(Image_YUV420P&& other) noexcept
        : width(other.width)
        , height(other.height)
        , yData(std::move(other.yData))
        , uData(std::move(other.uData))
        , vData(std::move(other.vData))
    {
    }

    Image_YUV420P(const Image_YUV420P& other) = default;

    // Exchanges the planes: afterwards `other` holds this record's former
    // planes together with its own size.
    Image_YUV420P& operator=(Image_YUV420P&& other) noexcept
    {
        if (&other != this) {
            width = other.width;
            height = other.height;
            yData.swap(other.yData);
            uData.swap(other.uData);
            vData.swap(other.vData);
        }
        return *this;
    }

    Image_YUV420P& operator=(const Image_YUV420P& other)
    {
        if (&other != this) {
            width = other.width;
            height = other.height;
            yData = other.yData;
            uData = other.uData;
            vData = other.vData;
        }
        return *this;
    }

    // Positive size and three non-empty planes. Plane lengths are not compared
    // with the size here; the renderer refuses planes that are too short.
    bool isValid() const
    {
        return width > 0 && height > 0 && !yData.isEmpty() && !uData.isEmpty() && !vData.isEmpty();
    }

    // Back to the default-constructed state; shared buffers stay alive for
    // their other holders.
    void clear()
    {
        width = 0;
        height = 0;
        yData.clear();
        uData.clear();
        vData.clear();
    }
};

Q_DECLARE_METATYPE(Image_YUV420P)
