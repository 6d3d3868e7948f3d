/*
 * Runs a thread that reads pictures from the source, converts each one and posts it to the
 * mailbox, until the source ends or fails, a conversion fails or the mailbox refuses a frame. The
 * path choice is atomic state that may be changed while the thread runs.
 */
#include "DecodeWorker.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <QElapsedTimer>

#include <utility>

namespace {

// As many bands as the process's ThreadBudget gives a picture of its size.
constexpr int budgetedBands = 0;

double displayAspectRatio(const SourceFrame& source)
{
    // Non-square samples widen the picture: 720x576 at 16/15 gives 768/576, about 1.33. A quarter
    // turn inverts that to 0.75.
    const AVFrame& picture = *source.picture;
    const double upright = double(picture.width) * source.sampleAspectRatio / double(picture.height);
    return source.clockwiseRotation % 180 == 0 ? upright : 1.0 / upright;
}

} // namespace

DecodeWorker::DecodeWorker(FrameSource& source, FrameMailbox& mailbox, const PlayerOptions& options)
    : m_source(source)
    , m_mailbox(mailbox)
    , m_converter(budgetedBands)
    , m_pathChoice(options.path)
    , m_loop(options.loop)
    , m_waitForRoom(options.paced)
{
}

DecodeWorker::~DecodeWorker()
{
    // Closing comes before the join, because run() leaves its loop on a refused post, and a
    // looping source may never end by itself.
    m_mailbox.close();
    if (m_thread.joinable())
        m_thread.join();
}

void DecodeWorker::start()
{
    m_thread = std::thread([this] { run(); });
}

void DecodeWorker::setPathChoice(PathChoice choice)
{
    // Takes effect with the next picture, as produce() loads the choice once per conversion.
    m_pathChoice.store(choice);
}

void DecodeWorker::run()
{
    bool startOfPass = true;
    for (;;) {
        SourceFrame source;
        bool ok = m_source.read(source);
        // Only a clean end, one without an error text, starts another pass. If the read right
        // after the rewind fails too, the stream ends instead of spinning.
        if (!ok && m_loop && m_source.errorString().isEmpty()) {
            ok = m_source.rewind() && m_source.read(source);
            startOfPass = true;
        }
        if (!ok) {
            m_mailbox.endStream(m_source.errorString());
            return;
        }
        TimedFrame frame;
        QString error;
        if (!produce(source, frame, error)) {
            m_mailbox.endStream(error);
            return;
        }
        frame.restartsClock = std::exchange(startOfPass, false);
        if (!m_mailbox.post(std::move(frame), m_waitForRoom))
            return;
    }
}

bool DecodeWorker::produce(const SourceFrame& source, TimedFrame& frame, QString& error)
{
    QElapsedTimer timer;
    timer.start();
    if (!m_converter.convert(*source.picture, m_pathChoice.load(), frame.picture, source.clockwiseRotation)) {
        error = m_converter.errorString();
        return false;
    }
    frame.convertNanoseconds = timer.nsecsElapsed();
    frame.presentationSeconds = source.presentationSeconds;
    frame.durationSeconds = source.durationSeconds;
    frame.displayAspectRatio = displayAspectRatio(source);
    return true;
}
