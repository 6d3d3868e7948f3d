/*
 * Turns facts and figures gathered elsewhere into text: a status line from the last second,
 * summaries from the whole run, and messages about a tile's link and streams. The public functions
 * assemble their lines from the small helpers at the top. Optional pieces bring their own leading
 * space and are empty when they don't apply, so callers append them without a check. Nothing is
 * kept between calls.
 */
#include "playback/StatusText.h"

#include <QStringList>

#include <algorithm>

namespace {

// A default QSize is invalid and prints as "-"; 0 by 0 counts as valid and prints as 0x0.
QString sizeText(QSize size)
{
    return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("-");
}

QString routeText(const StatusFacts& facts)
{
    return facts.route.isEmpty() ? QStringLiteral("-") : facts.route;
}

QString pushText(const StatusFacts& facts)
{
    return QStringLiteral("path=%1 route=\"%2\" size=%3 pushed=%4")
        .arg(facts.path == PushPath::Yuv420 ? QStringLiteral("yuv") : QStringLiteral("rgba"), routeText(facts),
             sizeText(facts.frameSize), sizeText(facts.pushedSize));
}

QString timingText(const PlaybackStats::Figures& run)
{
    return QStringLiteral("fps=%1 upload_ms=%2 convert_ms=%3")
        .arg(run.framesPerSecond, 0, 'f', 1)
        .arg(run.uploadMilliseconds, 0, 'f', 3)
        .arg(run.convertMilliseconds, 0, 'f', 3);
}

// Held at zero once the planned time has passed, so an overdue attempt reads 0.0 and not a
// negative wait.
double secondsToNextAttempt(const LinkStatus& link, qint64 nowNanoseconds)
{
    return std::max(0.0, double(link.nextAttemptNanoseconds - nowNanoseconds) / 1e9);
}

// The state= field of --stats and, while there is no link, the attempt and the time to it.
QString linkText(const StatusFacts& facts)
{
    const LinkStatus& link = facts.link;
    if (link.state == LinkState::Playing)
        return QStringLiteral(" state=playing");
    // Without a link and without a trouble, nothing has failed yet, so there is no attempt to
    // report.
    if (link.trouble == Trouble::None)
        return QStringLiteral(" state=connecting");
    QString text = QStringLiteral(" state=%1 attempt=%2").arg(troubleKey(link.trouble)).arg(link.attempt);
    // Zero stands for no attempt planned, and the field is then left out; tileTroubleText() reads
    // the same value as an attempt under way.
    if (link.nextAttemptNanoseconds > 0)
        text += QStringLiteral(" next_attempt_s=%1")
                    .arg(secondsToNextAttempt(link, steadyClockNanoseconds()), 0, 'f', 1);
    return text;
}

// " stream=sub main_s=4.0 sub_s=12.3", and " failed=main:refused" while the stream wanted fails.
QString streamsText(const StreamUse& streams)
{
    if (!streams.paired)
        return {};
    QString text = QStringLiteral(" stream=%1 main_s=%2 sub_s=%3")
                       .arg(cameraStreamKey(streams.playing))
                       .arg(streams.mainSeconds, 0, 'f', 1)
                       .arg(streams.subSeconds, 0, 'f', 1);
    // Only the playing stream is stored, so the failed one is taken to be the other: playing Sub
    // with a trouble set gives failed=main.
    if (streams.failedTrouble != Trouble::None)
        text += QStringLiteral(" failed=%1:%2")
                    .arg(cameraStreamKey(otherStream(streams.playing)), troubleKey(streams.failedTrouble));
    return text;
}

} // namespace

QString statusLine(const StatusFacts& facts, const PlaybackStats& stats)
{
    // Shown until the first window of about a second has closed, as there are no figures before
    // that.
    QString figures = QStringLiteral("measuring...");
    if (stats.hasLastSecond()) {
        const PlaybackStats::Figures last = stats.lastSecond();
        figures = QStringLiteral("%1 fps   upload %2 ms   convert %3 ms")
                      .arg(last.framesPerSecond, 0, 'f', 1)
                      .arg(last.uploadMilliseconds, 0, 'f', 2)
                      .arg(last.convertMilliseconds, 0, 'f', 2);
    }
    // Stays empty without errors, so the line shows no zero count; it carries its own spacing for
    // that reason.
    QString damage;
    if (facts.decodeErrors > 0)
        damage = QStringLiteral("   decode errors %1").arg(facts.decodeErrors);
    return QStringLiteral("%1 (%2)   %3   %4   dropped %5%6      Tab: switch path")
        .arg(pushPathName(facts.path), routeText(facts), sizeText(facts.frameSize), figures)
        .arg(stats.droppedFrames())
        .arg(damage);
}

QString summaryLine(const StatusFacts& facts, const PlaybackStats& stats)
{
    const PlaybackStats::Figures run = stats.wholeRun();
    // Each arg() fills the lowest place holder left, so the calls follow the numbers, not the
    // positions: skipped is %6 and comes last here, though it is printed after dropped. A new
    // field needs the next free number and its call at the end.
    return QStringLiteral("%1 frames=%2 dropped=%3 skipped=%6 decode_errors=%4 %5")
               .arg(pushText(facts))
               .arg(run.frames)
               .arg(stats.droppedFrames())
               .arg(facts.decodeErrors)
               .arg(timingText(run))
               .arg(facts.skipped)
        + (facts.live ? QStringLiteral(" reconnects=%1").arg(facts.reconnects) + linkText(facts) : QString())
        + streamsText(facts.streams);
}

QString tileSummaryLine(int tile, const QString& name, const QString& input, const StatusFacts& facts,
                        const PlaybackStats& stats, int framesHidden)
{
    const PlaybackStats::Figures run = stats.wholeRun();
    // Names and inputs are joined in, not put through arg(): a URL's %2F would read as a place holder.
    const QString named = name == input ? QString() : QStringLiteral("name=\"") + name + QStringLiteral("\" ");
    // The arg() calls belong to the literal right before them, since a member call binds tighter
    // than +. The name and input joined in earlier are therefore not searched for place holders.
    return QStringLiteral("tile=%1 ").arg(tile) + named + QStringLiteral("input=\"") + input
        + QStringLiteral("\" frames=%1 dropped=%2 skipped=%8 decode_errors=%3 reconnects=%4 hidden=%5 %6 %7")
              .arg(run.frames)
              .arg(stats.droppedFrames())
              .arg(facts.decodeErrors)
              .arg(facts.reconnects)
              .arg(framesHidden)
              .arg(pushText(facts), timingText(run))
              .arg(facts.skipped)
        + (facts.latencyMilliseconds >= 0.0
               ? QStringLiteral(" latency_ms=%1").arg(facts.latencyMilliseconds, 0, 'f', 1)
               : QString())
        + (facts.live ? linkText(facts) : QString()) + streamsText(facts.streams);
}

// Expects the facts as they are after the switch: `playing` is the stream switched to, and a
// trouble set there belongs to the one left or not reached.
QString streamSwitchText(const StreamUse& streams, double seconds)
{
    const QString switched =
        QStringLiteral("switched to the %1 in %2 s").arg(cameraStreamLabel(streams.playing)).arg(seconds, 0, 'f', 2);
    if (streams.failedTrouble == Trouble::None)
        return switched;
    return QStringLiteral("%1 failed (%2): ")
               .arg(cameraStreamLabel(otherStream(streams.playing)), troubleLabel(streams.failedTrouble))
        + switched;
}

QString streamNote(const StreamUse& streams)
{
    if (streams.failedTrouble == Trouble::None)
        return {};
    return QStringLiteral("%1 failed (%2): playing the %3")
        .arg(cameraStreamLabel(otherStream(streams.playing)), troubleLabel(streams.failedTrouble),
             cameraStreamLabel(streams.playing));
}

// Goes by the state alone and gives no attempt or waiting time, so it needs no clock. The switch
// has no default, which lets compilers that check enum switches point here when a state is added.
QString troubleText(const LinkStatus& link)
{
    switch (link.state) {
    case LinkState::Playing:
        return {};
    case LinkState::Connecting:
        return QStringLiteral("connecting");
    case LinkState::NoSignal:
    case LinkState::Reconnecting:
        return troubleLabel(link.trouble);
    }
    return {};
}

QString tileTroubleText(const LinkStatus& link, int secondsWithoutPicture, bool live, qint64 nowNanoseconds)
{
    // Pictures a second apart are not a stall; a few seconds without one are.
    constexpr int stalledSeconds = 3;
    // A link that plays can still be silent. For a live source 2 s without a picture gives an
    // empty text and 3 s gives "no signal for 3 s"; a source that is not live gives an empty text
    // however long it takes.
    if (link.state == LinkState::Playing)
        return live && secondsWithoutPicture >= stalledSeconds
            ? QStringLiteral("no signal for %1 s").arg(secondsWithoutPicture)
            : QString();
    if (link.trouble == Trouble::None)
        return QStringLiteral("connecting");
    const QString next = link.nextAttemptNanoseconds > 0
        ? QStringLiteral("attempt %1 in %2 s")
              .arg(link.attempt)
              .arg(secondsToNextAttempt(link, nowNanoseconds), 0, 'f', 1)
        : QStringLiteral("attempt %1 under way").arg(link.attempt);
    // Two lines: the trouble above, the attempt below.
    return troubleLabel(link.trouble) + QLatin1Char('\n') + next;
}

// Each tile's stats pointer is followed unchecked, so it must be set and stay valid during the
// call.
QString wallStatusLine(const std::vector<TileStatus>& tiles, double flushesPerSecond)
{
    double framesPerSecond = 0.0;
    qint64 dropped = 0;
    QStringList trouble;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileStatus& tile = tiles[i];
        // A tile that has not closed its first window adds nothing to the sum, while its drops
        // count at once.
        if (tile.stats->hasLastSecond())
            framesPerSecond += tile.stats->lastSecond().framesPerSecond;
        dropped += tile.stats->droppedFrames();
        // Trouble with the link comes before the note on a failed stream, so a tile has at most
        // one entry. Tiles are counted from 1: tiles[0] appears as "tile 1".
        QString text = troubleText(tile.facts.link);
        if (text.isEmpty())
            text = streamNote(tile.facts.streams);
        if (!text.isEmpty())
            trouble << QStringLiteral("tile %1 %2").arg(i + 1).arg(text);
    }
    QString line = QStringLiteral("%1 tiles   %2 fps in all   dropped %3   %4 flushes/s")
                       .arg(tiles.size())
                       .arg(framesPerSecond, 0, 'f', 1)
                       .arg(dropped)
                       .arg(flushesPerSecond, 0, 'f', 1);
    if (!trouble.isEmpty())
        line += QStringLiteral("   ") + trouble.join(QStringLiteral(", "));
    return line + QStringLiteral("      double-click or 1-9: one tile alone");
}
