/*
 * Turns the command line into a PlayerOptions and builds the usage text from the same option
 * objects. parse() hands the arguments to QCommandLineParser as Latin-1 text, then readOptions()
 * checks and converts the values and stops at the first bad one with a message. Fields read before
 * that point keep their new values, so the options are complete only when the error is empty. An
 * option has to be in allOptions() to be both recognised and listed in the help.
 */
#include "app/PlayerOptions.h"

#include "window/PlayerCommands.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <utility>

namespace {

// An ordinary flag instead of the parser's own help option, so that parsing only records the wish
// in showHelp.
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
// The last argument names the value, and having one is what makes the option take a value. The
// name is just shown in the help; the check against the three words is done by parsePath().
const QCommandLineOption pathOption(QStringLiteral("path"),
                                    QStringLiteral("Push frames as 'yuv' (refreshYUV420Image) or 'rgba' "
                                                   "(refreshRGBAImage); 'auto' (default) picks the "
                                                   "cheaper one for the source."),
                                    QStringLiteral("auto|yuv|rgba"));
// Without a value name an option is a plain flag, asked for with isSet().
const QCommandLineOption loopOption(QStringLiteral("loop"), QStringLiteral("Start the file again at its end."));
const QCommandLineOption framesOption(QStringLiteral("frames"),
                                      QStringLiteral("Stop each input after N frames; exit once all stopped."),
                                      QStringLiteral("N"));
const QCommandLineOption quitAfterOption(QStringLiteral("quit-after"),
                                         QStringLiteral("Exit after SECONDS of wall time (for sources that never "
                                                        "end)."),
                                         QStringLiteral("SECONDS"));
// The need for a limit is not known to the parser; readOptions() checks it once the limits have
// been read.
const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                          QStringLiteral("When playback stops, write the video area (pictures and "
                                                         "bars, the whole wall) to FILE (PNG) and exit. Needs "
                                                         "--frames or --quit-after."),
                                          QStringLiteral("FILE"));
const QCommandLineOption statsOption(QStringLiteral("stats"),
                                     QStringLiteral("Print frames shown and dropped, decode errors, frame rate, "
                                                    "upload and conversion times on exit (one line per input "
                                                    "and a total for several)."));
const QCommandLineOption statsEveryOption(QStringLiteral("stats-every"),
                                          QStringLiteral("With several inputs, also print the total line every "
                                                         "SECONDS while playing (for long runs)."),
                                          QStringLiteral("SECONDS"));
const QCommandLineOption unpacedOption(QStringLiteral("unpaced"),
                                       QStringLiteral("Ignore timestamps: show every frame as fast as it can be "
                                                      "shown (for measuring)."));
const QCommandLineOption fullSizeOption(QStringLiteral("full-size"),
                                        QStringLiteral("Push every picture at its decoded size (by default one larger "
                                                       "than its tile or video area is scaled down to it first)."));
const QCommandLineOption decodeAllOption(QStringLiteral("decode-all"),
                                         QStringLiteral("Decode every picture, late ones too (they are dropped "
                                                        "after decoding). By default an input whose pictures are "
                                                        "dropped has its decoder pass over the frames no other "
                                                        "is decoded from, then all but key frames, until it "
                                                        "keeps up again."));
// Shares parseSize() with --video-size, so both take even sides from 2 to 8192.
const QCommandLineOption sizeOption(QStringLiteral("size"),
                                    QStringLiteral("Size of the built-in test pattern (default 1280x720)."),
                                    QStringLiteral("WIDTHxHEIGHT"));
const QCommandLineOption videoSizeOption(QStringLiteral("video-size"),
                                         QStringLiteral("Size of the video area for one input (default: the "
                                                        "picture's own size, as far as the screen has room)."),
                                         QStringLiteral("WIDTHxHEIGHT"));

const QCommandLineOption rtspTransportOption(QStringLiteral("rtsp-transport"),
                                             QStringLiteral("How RTSP inputs carry their stream: 'udp', 'tcp' (for "
                                                            "cameras behind NAT or a firewall), 'http', or 'auto' "
                                                            "(default: FFmpeg's own, UDP then TCP)."),
                                             QStringLiteral("udp|tcp|http|auto"));
// The one option read with values() instead of value(), so repeating it adds entries rather than
// replacing the earlier one.
const QCommandLineOption demuxerOption(QStringLiteral("demuxer-option"),
                                       QStringLiteral("Give FFmpeg format or protocol option KEY=VALUE for every input "
                                                      "(repeatable; a playlist's #EXTOPT of the same key wins)."),
                                       QStringLiteral("KEY=VALUE"));
const QCommandLineOption gridOption(QStringLiteral("grid"),
                                    QStringLiteral("A wall's grid, COLUMNSxROWS; more inputs than cells make pages "
                                                   "(PageDown, PageUp). Default: ceil(sqrt(N)) columns, one page."),
                                    QStringLiteral("COLUMNSxROWS"));
const QCommandLineOption cycleOption(QStringLiteral("cycle"),
                                     QStringLiteral("Turn a wall's pages by themselves every SECONDS."),
                                     QStringLiteral("SECONDS"));
const QCommandLineOption labelsOption(QStringLiteral("labels"),
                                      QStringLiteral("Show each input's name in its tile's corner (l toggles)."));

// The order here is the order in the help. The list holds copies, yet readOptions() can ask with
// the originals, because the parser looks options up by name.
const QList<QCommandLineOption>& allOptions()
{
    static const QList<QCommandLineOption> options{helpOption,  pathOption,       loopOption,
                                                   framesOption, quitAfterOption,  screenshotOption,
                                                   statsOption, statsEveryOption, unpacedOption, fullSizeOption, decodeAllOption,
                                                   sizeOption,  gridOption,       cycleOption,
                                                   labelsOption, rtspTransportOption, demuxerOption, videoSizeOption};
    return options;
}

void addOptions(QCommandLineParser& parser)
{
    // Makes "-loop" mean "--loop" instead of the single letters l, o, o and p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(QStringLiteral("input"),
                                 QStringLiteral("Video files, stream URLs or .m3u playlists of them to play, "
                                                "several as a wall; without one a test pattern plays."),
                                 QStringLiteral("[input...]"));
    parser.addOptions(allOptions());
}

// Matches the exact lower-case words and leaves `path` as it was when it returns false.
bool parsePath(const QString& text, PathChoice& path)
{
    if (text == QLatin1String("auto"))
        path = PathChoice::Auto;
    else if (text == QLatin1String("yuv"))
        path = PathChoice::Yuv420;
    else if (text == QLatin1String("rgba"))
        path = PathChoice::Rgba;
    else
        return false;
    return true;
}

// The YUV path needs even sizes (4:2:0 chroma covers 2x2 blocks).
bool parseSize(const QString& text, QSize& size)
{
    // Anchored at both ends, so "1280x720p" does not match. Five digits at most keep toInt() far
    // from overflow: the largest side is 99999, which the range check then refuses.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QSize parsed(match.captured(1).toInt(), match.captured(2).toInt());
    // 1280x720 passes; 641x480 fails for its odd width and 8194x480 for its range.
    if (parsed.width() < 2 || parsed.height() < 2 || parsed.width() > 8192 || parsed.height() > 8192
        || parsed.width() % 2 != 0 || parsed.height() % 2 != 0)
        return false;
    // Written only after all checks, so a refused text leaves the caller's default in place.
    size = parsed;
    return true;
}

bool parseGrid(const QString& text, QSize& grid)
{
    // Two digits are enough for the limit of 16: "17x1" matches here and is refused by the range
    // check, "100x1" does not match at all.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})x(\\d{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QSize parsed(match.captured(1).toInt(), match.captured(2).toInt());
    if (parsed.width() < 1 || parsed.height() < 1 || parsed.width() > 16 || parsed.height() > 16)
        return false;
    // Width holds the columns and height the rows: "4x3" is 4 columns by 3 rows.
    grid = parsed;
    return true;
}

// The parser sees each argument byte for byte as Latin-1, which loses
// nothing, so that a file name in any encoding reaches FFmpeg unchanged; text
// meant for people is decoded as the locale says.
QString fromArgumentText(const QString& latin1)
{
    // toLatin1() gives back the original bytes, which are then decoded once. In a UTF-8 locale the
    // bytes C3 A9 come in as two characters and leave as one, é. Text that has already been
    // decoded must not pass through here again.
    return QString::fromLocal8Bit(latin1.toLatin1());
}

// Returns an empty string on success, otherwise the message for the first value that fails. The
// messages quote arguments still in their Latin-1 form; parse() decodes them.
QString readOptions(const QCommandLineParser& parser, PlayerOptions& options)
{
    // Read before any value is checked, so showHelp is set even if a later value is refused.
    options.showHelp = parser.isSet(helpOption);
    options.loop = parser.isSet(loopOption);
    // This flag and --decode-all switch off something that is on by default, hence the negation.
    options.paced = !parser.isSet(unpacedOption);
    options.printStats = parser.isSet(statsOption);
    options.labels = parser.isSet(labelsOption);
    options.fullSize = parser.isSet(fullSizeOption);
    options.skipDecoding = !parser.isSet(decodeAllOption);
    // Decoded because Qt opens this file by its text name, whereas the inputs below stay bytes.
    // Without the option the value is empty, which stands for no screenshot.
    options.screenshot = fromArgumentText(parser.value(screenshotOption));

    // The text is parsed only if the option was given; otherwise the default Auto stays.
    if (parser.isSet(pathOption) && !parsePath(parser.value(pathOption), options.path))
        return QStringLiteral("--path must be 'auto', 'yuv' or 'rgba', not '%1'").arg(parser.value(pathOption));
    if (parser.isSet(framesOption)) {
        bool ok = false;
        options.frameLimit = parser.value(framesOption).toInt(&ok);
        // Text such as "abc" or "1.5" and numbers too large for an int clear `ok`. Zero is refused
        // because frameLimit uses it for no limit.
        if (!ok || options.frameLimit < 1)
            return QStringLiteral("--frames needs a positive whole number, not '%1'").arg(parser.value(framesOption));
    }
    // Pairs each option with the field it fills, so the three durations go through the same check.
    // A further option in seconds needs only another pair.
    for (const auto& [option, seconds] : {std::pair{&quitAfterOption, &options.quitAfterSeconds},
                                          std::pair{&statsEveryOption, &options.statsEverySeconds},
                                          std::pair{&cycleOption, &options.cycleSeconds}}) {
        // Skipping leaves the field at 0.0, its value for not asked for.
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *seconds = parser.value(*option).toDouble(&ok);
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // refused too. The upper bound keeps out infinity and keeps the duration within an int
        // once it is turned into milliseconds.
        if (!ok || !(*seconds > 0.0) || *seconds > 1e6)
            return QStringLiteral("--%1 needs a positive number of seconds, not '%2'")
                .arg(option->names().first(), parser.value(*option));
    }
    // The pattern's size and the video area follow the same rule, and the message takes the
    // option's name from the pair that failed.
    for (const auto& [option, size] : {std::pair{&sizeOption, &options.patternSize},
                                       std::pair{&videoSizeOption, &options.videoSize}}) {
        if (parser.isSet(*option) && !parseSize(parser.value(*option), *size))
            return QStringLiteral("--%1 needs even WIDTHxHEIGHT between 2 and 8192, not '%2'")
                .arg(option->names().first(), parser.value(*option));
    }
    // An absent option leaves the grid invalid, which means that its columns come from the number
    // of inputs.
    if (parser.isSet(gridOption) && !parseGrid(parser.value(gridOption), options.grid))
        return QStringLiteral("--grid needs COLUMNSxROWS, each from 1 to 16, not '%1'").arg(parser.value(gridOption));
    // Catches an explicitly empty name, as in "--screenshot=", which would otherwise pass for no
    // screenshot at all.
    if (parser.isSet(screenshotOption) && options.screenshot.isEmpty())
        return QStringLiteral("--screenshot needs a file name");
    // Has to follow the reading of both limits. Comparing with exactly zero is sound here, since
    // the checks above refuse a zero from the user and so it can only be the untouched default.
    if (!options.screenshot.isEmpty() && options.frameLimit == 0 && options.quitAfterSeconds == 0.0)
        return QStringLiteral("--screenshot needs --frames N or --quit-after SECONDS");

    if (parser.isSet(rtspTransportOption)) {
        const QString transport = parser.value(rtspTransportOption);
        // Exact, lower-case match: "TCP" is refused.
        if (!QStringList{QStringLiteral("udp"), QStringLiteral("tcp"), QStringLiteral("http"), QStringLiteral("auto")}
                 .contains(transport))
            return QStringLiteral("--rtsp-transport must be 'udp', 'tcp', 'http' or 'auto', not '%1'").arg(transport);
        // FFmpeg's own choice is to leave the option unset.
        if (transport != QLatin1String("auto"))
            options.demuxerOptions.append({"rtsp_transport", transport.toLatin1()});
    }
    // These come after rtsp_transport and keep the order given, so a user's own rtsp_transport
    // entry stands later in the list than the one from --rtsp-transport.
    for (const QString& text : parser.values(demuxerOption)) {
        QPair<QByteArray, QByteArray> option;
        if (!splitDemuxerOption(text.toLatin1(), option))
            return QStringLiteral("--demuxer-option needs KEY=VALUE, not '%1'").arg(text);
        options.demuxerOptions.append(option);
    }
    // Restores the bytes exactly as they came in. With no positional argument the list stays
    // empty.
    for (const QString& input : parser.positionalArguments())
        options.inputs << input.toLatin1();
    return {};
}

} // namespace

// `arguments` must start with the program name, since the parser skips the first entry.
ParsedOptions PlayerOptionsParser::parse(const QList<QByteArray>& arguments)
{
    QStringList latin1Arguments;
    // Each byte becomes the character of the same value, so toLatin1() can undo it without loss.
    for (const QByteArray& argument : arguments)
        latin1Arguments << QString::fromLatin1(argument);
    QCommandLineParser parser;
    addOptions(parser);
    ParsedOptions parsed;
    // parse() only reports failure, while process() would print and end the program itself. On
    // failure, such as an unknown option, the options keep their defaults.
    if (!parser.parse(latin1Arguments))
        parsed.error = parser.errorText();
    else
        parsed.error = readOptions(parser, parsed.options);
    // Done once for both sources of errors, because either may quote an argument. The fixed text
    // around a quote has to stay ASCII to come through the decoding unchanged.
    parsed.error = fromArgumentText(parsed.error);
    return parsed;
}

QString PlayerOptionsParser::usage()
{
    // helpText() would ask the QCoreApplication for the program name, which
    // does not exist yet while the command line is read.
    QString text = QStringLiteral("Usage: openglwidget_player [options] [input...]\n"
                                  "Plays video files or network streams (or, without one, a test pattern) through "
                                  "OpenGLWidget;\nseveral inputs play side by side as a wall. It shows the pictures "
                                  "only: sound is not played.\n\n"
                                  "Options:\n");
    for (const QCommandLineOption& option : allOptions()) {
        QStringList names;
        // One letter gets one dash and longer names two, so help is listed as "-h, --help".
        for (const QString& name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString flag = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            flag += QLatin1Char(' ') + option.valueName();
        // The negative width pads on the right: the 10 characters of "-h, --help" get 18 spaces. A
        // flag longer than 28 is not cut; it pushes its description further right.
        text += QStringLiteral("  %1  %2\n").arg(flag, -28).arg(option.description());
    }
    // The keys' text comes from keysHelp(), so a changed key needs no edit here.
    text += QStringLiteral("\nKeys:\n") + keysHelp();
    return text;
}
