#pragma once

#include "base/FfmpegSupport.h"
#include "base/ThreadBudget.h"

#include <QString>

#include <atomic>

// Decodes one video stream's packets into pictures with FFmpeg, with as many
// threads as the budget gives a picture of its size. Out of sight, a live
// stream's packets are passed over rather than decoded. Fed and read from one
// thread; setInSight(), isInSight() and decodeErrorCount() from any.
class FfmpegDecoder
{
public:
    // Messages name the input `displayName`.
    FfmpegDecoder(const QString& displayName, ThreadBudget threads);

    // What the decoder is opened for.
    struct Stream
    {
        const AVCodec* codec = nullptr;
        const AVCodecParameters* parameters = nullptr;
        // From the network: a picture is worth most when it is new.
        bool network = false;
        // Cannot hold still: out of sight its packets are passed over.
        bool live = false;
    };
    // Opens a decoder (again, if one was open); false with errorString() if it cannot.
    bool open(const Stream& stream);

    enum class Fed { Taken, PassedOver, ResumedAfterGap, Failed };
    // Hands the decoder `packet`, or passes over it while a live stream is
    // out of sight and, back in sight, until the next key frame, where the
    // decoder resumes after the gap. A damaged packet costs one picture and
    // counts as taken; Failed (with errorString()) on any other error.
    Fed send(const AVPacket& packet);
    // Tells the decoder that no packet follows, so that it hands out the pictures it holds.
    void sendEnd();

    enum class Received { Picture, NeedsPacket, End, Failed };
    // The next decoded picture into `picture`; NeedsPacket when the decoder
    // wants more input, End once it has handed out everything after sendEnd().
    Received receive(AVFrame& picture);
    // Forgets what it holds, for a seek: what comes next is decoded afresh.
    void flush();

    void setInSight(bool inSight) { m_inSight.store(inSight); }
    bool isInSight() const { return m_inSight.load(); }

    QString errorString() const { return m_error; }
    // Damaged packets and pictures passed over so far, across every open().
    int decodeErrorCount() const { return m_decodeErrors.load(std::memory_order_relaxed); }

private:
    void countDecodeError() { m_decodeErrors.fetch_add(1, std::memory_order_relaxed); }
    bool fail(const QString& message);

    QString m_displayName;
    ThreadBudget m_threads;
    QString m_error;
    CodecContextPtr m_context;
    bool m_live = false;
    bool m_inputDrained = false;     // told that no packet follows
    bool m_awaitingKeyFrame = false; // live: packets were passed over out of sight
    std::atomic<bool> m_inSight{true};
    std::atomic<int> m_decodeErrors{0};
};
