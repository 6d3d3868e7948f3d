#include "StatusText.h"

namespace {

QString sizeText(QSize size)
{
    return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("-");
}

} // namespace

QString statusLine(PushPath path, QSize frameSize, const PlaybackStats& stats)
{
    QString figures = QStringLiteral("measuring...");
    if (stats.hasLastSecond()) {
        const PlaybackStats::Figures last = stats.lastSecond();
        figures = QStringLiteral("%1 fps   upload %2 ms   convert %3 ms")
                      .arg(last.framesPerSecond, 0, 'f', 1)
                      .arg(last.uploadMilliseconds, 0, 'f', 2)
                      .arg(last.convertMilliseconds, 0, 'f', 2);
    }
    return QStringLiteral("%1   %2   %3      Space: switch path")
        .arg(pushPathName(path), sizeText(frameSize), figures);
}

QString summaryLine(PushPath path, QSize frameSize, const PlaybackStats& stats)
{
    const PlaybackStats::Figures run = stats.wholeRun();
    return QStringLiteral("path=%1 size=%2 frames=%3 fps=%4 upload_ms=%5 convert_ms=%6")
        .arg(path == PushPath::Yuv420 ? QStringLiteral("yuv") : QStringLiteral("rgba"), sizeText(frameSize))
        .arg(run.frames)
        .arg(run.framesPerSecond, 0, 'f', 1)
        .arg(run.uploadMilliseconds, 0, 'f', 3)
        .arg(run.convertMilliseconds, 0, 'f', 3);
}
