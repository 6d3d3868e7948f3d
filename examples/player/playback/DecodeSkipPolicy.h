#pragma once

#include "source/FrameSource.h"

// When a decoder is to pass over work because its pictures come late, and
// when it goes back to decoding them all. It sees the stream in windows of
// pictures (decoded or passed over, so that a window ends in the same time
// at any stage): a window in which the GUI side drops escalateDrops pictures
// moves one stage up at once: dropsForNonReference of them to NonReference,
// dropsForAllButKey of them from there to AllButKey; cleanWindows windows in a
// row without a drop move one stage down.
class DecodeSkipPolicy
{
public:
    // A second at 25 fps, the usual camera and clip rate: short enough to act
    // within a second, long enough to tell a backlog from a hiccup.
    static constexpr int windowPictures = 25;
    // Skipping the frames nothing is decoded from passes over a third to a
    // half of a stream with B-frames (and next to nothing of a camera's, which
    // has none): worth it once the GUI side drops about as many anyway, a
    // third of a window. Fewer drops are the hiccups of a loaded machine
    // (start-up, another process's burst), cheaper to drop than to skip for.
    static constexpr int dropsForNonReference = windowPictures / 3 + 1;
    // All but key frames leaves one picture per key frame interval (0.5 to
    // 2 s for a camera): only worth it once the GUI side shows two pictures of
    // a window or fewer, about what key frames alone give, for a fraction of
    // the work. (Where key frames come further apart, the decoder takes it
    // for non-reference skipping: FfmpegDecoder::setSkip.)
    static constexpr int dropsForAllButKey = windowPictures - 2;
    // A stage that is no longer needed cannot be told from one that works
    // except by leaving it: about four seconds without a drop before trying,
    // so that a wall that cannot take full decoding loses at most one window's
    // drops in every five.
    static constexpr int cleanWindows = 4;

    // `pictures` of the stream went by since the last call, decoded or passed
    // over; the GUI side reported `dropped` pictures dropped meanwhile.
    // Returns the stage to decode at from now on.
    DecodeSkip observe(int pictures, int dropped);
    DecodeSkip stage() const { return m_stage; }

private:
    DecodeSkip m_stage = DecodeSkip::None;
    int m_windowPictures = 0;
    int m_windowDrops = 0;
    int m_cleanWindowsInARow = 0;
};
