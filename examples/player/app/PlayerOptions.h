#pragma once

#include "convert/PushPath.h"
#include "inputs/DemuxerOptions.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

struct PlayerOptions
{
    // The arguments' bytes, as FFmpeg is to get them: files, URLs or
    // playlists of them, one tile each; none: the built-in test pattern.
    QList<QByteArray> inputs;
    // For every input: --rtsp-transport as rtsp_transport, then each
    // --demuxer-option in order.
    DemuxerOptions demuxerOptions;
    PathChoice path = PathChoice::Auto;
    bool loop = false;
    bool paced = true;
    bool skipDecoding = true; // off with --decode-all
    bool printStats = false;
    bool showHelp = false;
    int frameLimit = 0; // 0: no limit
    double quitAfterSeconds = 0.0; // 0: no limit
    double statsEverySeconds = 0.0; // a wall's running totals while it plays; 0: none
    QString screenshot;
    QSize patternSize{1280, 720};
    QSize videoSize; // one input's video area; invalid: the first picture's display size
    // A wall's cells, columns by rows; invalid: ceil(sqrt(N)) columns, every input on one page.
    QSize grid;
    double cycleSeconds = 0.0; // turn a wall's pages by themselves this often; 0: never
    bool labels = false;       // each tile's name in its corner
    bool fullSize = false;     // pictures pushed at their decoded size, never scaled down to their area
};

struct ParsedOptions
{
    PlayerOptions options;
    QString error; // empty when the command line was usable
};

// Reads the command line without needing a QCoreApplication, so that usage
// errors are reported even where no display can be opened.
class PlayerOptionsParser
{
public:
    // `arguments` as main() gets them, program name first.
    static ParsedOptions parse(const QList<QByteArray>& arguments);
    static QString usage();
};
