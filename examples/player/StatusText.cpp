/*
 * Formats the playback facts and figures as text: a status line for people from the last second,
 * and a key=value summary from the whole run. Both show "-" for a route or size not yet known.
 */
#include "StatusText.h"

namespace {

QString sizeText(QSize size)
{
    // A default QSize is -1 by -1 and so not valid, which is the state before the first picture.
    return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("-");
}

QString routeText(const StatusFacts& facts)
{
    return facts.route.isEmpty() ? QStringLiteral("-") : facts.route;
}

} // namespace

QString statusLine(const StatusFacts& facts, const PlaybackStats& stats)
{
    QString figures = QStringLiteral("measuring...");
    if (stats.hasLastSecond()) {
        const PlaybackStats::Figures last = stats.lastSecond();
        figures = QStringLiteral("%1 fps   upload %2 ms   convert %3 ms")
                      .arg(last.framesPerSecond, 0, 'f', 1)
                      .arg(last.uploadMilliseconds, 0, 'f', 2)
                      .arg(last.convertMilliseconds, 0, 'f', 2);
    }
    // Stays empty without errors, so its place in the line vanishes.
    QString damage;
    if (facts.decodeErrors > 0)
        damage = QStringLiteral("   decode errors %1").arg(facts.decodeErrors);
    // The first four texts go in with one call, so a '%' marker inside one of them is not filled
    // by another.
    return QStringLiteral("%1 (%2)   %3   %4   dropped %5%6      Tab: switch path")
        .arg(pushPathName(facts.path), routeText(facts), sizeText(facts.frameSize), figures)
        .arg(stats.droppedFrames())
        .arg(damage);
}

QString summaryLine(const StatusFacts& facts, const PlaybackStats& stats)
{
    const PlaybackStats::Figures run = stats.wholeRun();
    // The route is quoted because it may contain spaces, which otherwise separate the fields.
    return QStringLiteral("path=%1 route=\"%2\" size=%3 frames=%4 dropped=%5 decode_errors=%6 fps=%7 upload_ms=%8 "
                          "convert_ms=%9")
        .arg(facts.path == PushPath::Yuv420 ? QStringLiteral("yuv") : QStringLiteral("rgba"), routeText(facts),
             sizeText(facts.frameSize))
        .arg(run.frames)
        .arg(stats.droppedFrames())
        .arg(facts.decodeErrors)
        .arg(run.framesPerSecond, 0, 'f', 1)
        .arg(run.uploadMilliseconds, 0, 'f', 3)
        .arg(run.convertMilliseconds, 0, 'f', 3);
}
