#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The result of running one program to its end.
struct ProcessResult
{
    bool crashed = false;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

// `environment` entries (NAME=value) are added to the test's own environment.
ProcessResult runProgram(const QString& program, const QStringList& arguments,
                         const QStringList& environment = {});
ProcessResult runPlayer(const QStringList& arguments, const QStringList& environment = {});
// Waits for a started `process` to end (killing it after `timeoutMilliseconds`, as a crash) and collects its output.
ProcessResult waitForEnd(QProcess& process, int timeoutMilliseconds);
// Reads a running `process`'s standard error into `collected` until that
// holds `text`, for at most `timeoutMilliseconds`; false if it never did.
bool waitForStandardError(QProcess& process, const QString& text, int timeoutMilliseconds, QString& collected);

// One thing a user does to the player's window: after `delayMilliseconds`,
// xdotool with `arguments`, in which WINDOW stands for the window's id. With
// `totalFramesFirst`, the delay starts once a wall's total line (which
// --stats-every prints) counts that many pictures shown.
struct UserAction
{
    int delayMilliseconds;
    QStringList arguments;
    int totalFramesFirst = 0;
};

// A player run driven through its window by xdotool, as a user would drive
// it, on an X server of its own.
struct InteractiveRun
{
    ProcessResult result;
    QStringList actionOutputs;       // what each action printed, in order
    qint64 millisecondsShown = -1;   // from the window's appearance to the player's exit
};
// `workingDirectory`: where the player runs (where its snapshots go); empty: the test's own.
InteractiveRun runPlayerWith(const QStringList& arguments, const QList<UserAction>& actions,
                             const QString& workingDirectory = {});

class PrivateDisplay;

// The player on an X server of its own, driven through its window step by
// step as a user drives it: each step first waits for what a user would wait
// for (pictures shown, a message), so that a test can also change the world
// (stop a camera) between steps.
class DrivenPlayer
{
public:
    // `workingDirectory` as for runPlayerWith().
    explicit DrivenPlayer(const QStringList& arguments, const QString& workingDirectory = {});
    ~DrivenPlayer();
    DrivenPlayer(const DrivenPlayer&) = delete;
    DrivenPlayer& operator=(const DrivenPlayer&) = delete;

    // Whether its window appeared (within 20 s of the start).
    bool hasWindow() const { return !m_window.isEmpty(); }
    // Runs xdotool with `arguments`, in which WINDOW stands for the window's id; returns what it printed.
    QString act(const QStringList& arguments);
    // Until a wall's total line (--stats-every) counts `frames` pictures shown, for at most a minute.
    bool waitForTotalFrames(int frames);
    // Until what the player printed on stderr since the last such wait holds `text`.
    bool waitForStandardError(const QString& text, int timeoutMilliseconds);
    // Whether the player ended within `timeoutMilliseconds`.
    bool waitForEnd(int timeoutMilliseconds);
    // Waits for the player to end by itself (killing it after 90 s, as a crash); everything it printed.
    ProcessResult finish();
    // From the window's appearance to the player's end, once finished; -1 without a window.
    qint64 millisecondsShown() const { return m_millisecondsShown; }

private:
    std::unique_ptr<PrivateDisplay> m_display;
    QProcess m_process;
    QString m_window;
    QString m_printed;
    QString m_errors;
    QElapsedTimer m_shown;
    qint64 m_millisecondsShown = -1;
};

// A TCP socket on 127.0.0.1 that listens but never accepts: the kernel
// completes the handshake, and then nothing is ever sent. Without
// `listening`, the port is left closed (a refusal), though free of others.
class LoopbackPort
{
public:
    explicit LoopbackPort(bool listening);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int port() const { return m_port; }
    QString tcpUrl() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }

private:
    int m_socket = -1;
    int m_port = 0;
};

// What one connection gets: `stream`, at once or spread over `holdSeconds`,
// then closed; `awaitsRequest`: only once the client's request (HTTP headers
// up to their blank line) came in, as a web server answers.
struct Serving
{
    QByteArray stream;
    double holdSeconds;
    bool awaitsRequest = false;
};

// A TCP server on 127.0.0.1 that serves its connections in turn as `servings`
// say; those past the list's end as the last one.
class DroppingServer
{
public:
    using Clock = std::chrono::steady_clock;

    explicit DroppingServer(std::vector<Serving> servings);
    ~DroppingServer();
    DroppingServer(const DroppingServer&) = delete;
    DroppingServer& operator=(const DroppingServer&) = delete;

    int port() const { return m_port; }
    // When each connection was taken and when it was closed.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> connections() const;

private:
    void serve();
    void awaitRequest(int connection);
    void send(int connection, const Serving& serving);

    std::vector<Serving> m_servings;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_connections;
    std::thread m_thread;
};

struct Rgb
{
    int red;
    int green;
    int blue;
};

// A port on 127.0.0.1 that nothing listens on now.
int freeLoopbackPort();

// ffmpeg sending a flat colour (a name ffmpeg's color source takes), H.264 in
// MPEG-TS at 25 fps in real time, to whoever connects to `port` on 127.0.0.1.
class LiveSender
{
public:
    LiveSender(int port, const QString& colour);
    ~LiveSender();
    LiveSender(const LiveSender&) = delete;
    LiveSender& operator=(const LiveSender&) = delete;

    bool started();
    // Waits until it has sent at least `pictures` pictures to the player that
    // connected, for at most `timeoutMilliseconds`.
    bool waitForPicturesSent(int pictures, int timeoutMilliseconds);
    void stop();

private:
    QProcess m_process;
    int m_picturesSent = 0;
};

// GStreamer's RTSP server as a camera (rtsp_camera.py: H.264 640x360 at
// 25 fps, a key frame a second) on 127.0.0.1:`port`; `tcpOnly`: it refuses
// RTP over UDP; `user` (NAME:PASSWORD): it serves that user alone, and
// answers 401 to others; `picture`: more of the script's arguments (--size
// WxH, --pattern NAME). Stopped on deletion.
class RtspCamera
{
public:
    explicit RtspCamera(int port, bool tcpOnly = false, const QString& user = {}, const QStringList& picture = {});
    ~RtspCamera() { stop(); }
    RtspCamera(const RtspCamera&) = delete;
    RtspCamera& operator=(const RtspCamera&) = delete;

    // The stream's URL once it is served; empty if it could not start (then see error()).
    const QString& url() const { return m_url; }
    QString error() const { return m_error; }
    // Waits until it has sent at least `pictures` pictures to its clients (it
    // says so once a second of stream), for at most `timeoutMilliseconds`.
    bool waitForPicturesSent(int pictures, int timeoutMilliseconds);
    void stop();

private:
    QProcess m_process;
    QString m_url;
    QString m_error;
    int m_picturesSent = 0;
};

// One stretch of a live sender's life: sending `colour` until the player has
// taken `pictures` from it, or (empty colour) silent until the player says it
// lost the stream and is reconnecting.
struct SenderPhase
{
    QString colour;
    int pictures;
};

// Runs the player with `arguments`, in which URL stands for a live TCP input
// on 127.0.0.1 that a LiveSender serves phase after phase; the last phase goes
// on until the player ends, which it is to do by itself (--frames, or
// --quit-after). Each phase lasts as long as a loaded machine needs.
ProcessResult runPlayerWithSender(const QStringList& arguments, const QList<SenderPhase>& phases);

// Flat colours as ffmpeg's color source names them, and as they are meant to look.
struct FlatColour
{
    const char* name;
    Rgb rgb;
};

namespace flat {
inline const FlatColour red{"red", {255, 0, 0}};
inline const FlatColour lime{"lime", {0, 255, 0}};
inline const FlatColour blue{"blue", {0, 0, 255}};
inline const FlatColour yellow{"yellow", {255, 255, 0}};
inline const FlatColour magenta{"magenta", {255, 0, 255}};
inline const FlatColour black{"black", {0, 0, 0}};
} // namespace flat

// Makes clips with the ffmpeg tool in a directory of its own, removed afterwards.
class ClipMaker
{
public:
    QString path(const QString& name) const { return m_directory.filePath(name); }
    // Runs ffmpeg with `arguments` and the output file `name` appended;
    // returns the file's path, or an empty string (with `error`) on failure.
    QString make(const QString& name, const QStringList& arguments, QString* error) const;

private:
    QTemporaryDir m_directory;
};

// A 320x180 H.264 clip of `frames` pictures of a flat colour (a name ffmpeg's color source takes) at 25 fps.
QString makeFlatClip(const ClipMaker& maker, const QString& colour, int frames, QString* error);

// Cell `index` of a wall `grid` (columns x rows) in a screenshot of `area`, the gaps between cells left out.
QRect wallCell(QSize area, QSize grid, int index);

// ffmpeg arguments that read the filter graph `graph` as the input.
QStringList lavfiInput(const QString& graph);
// ffmpeg arguments for a clip of `size` from `graph` (lavfi, RGB, of the next
// even size): stored as `pixelFormat` with the given matrix and range (scale
// filter names: "bt601", "bt709"; "tv", "pc") and tagged with them. Odd sizes
// are cropped from the even picture, so that FFmpeg's scaler does not make an
// odd-size edge chroma sample of its own.
QStringList clipEncoding(const QString& graph, QSize size, int frames, const char* pixelFormat,
                         const char* matrix, const char* range, const char* codec = "ffv1");
// The size a clip's source graph has for a clip of `size`.
QSize evenSize(QSize size);

// Largest difference over the three channels.
int channelDistance(const QColor& colour, const Rgb& expected);

// The number after `key=` in the player's --stats line, or -1 without one.
int statsValue(const QString& statsLine, const QString& key);
// The same for figures with decimals (fps=, latency_ms=).
double statsFigure(const QString& statsLine, const QString& key);
// The seconds from the first picture shown to the last, by the player's own
// clock (frames and fps of its --stats line): a run's length without its start-up.
double secondsShown(const QString& statsLine);
// The pictures a --stats line's input went through: shown (frames=), dropped
// after decoding (dropped=) or passed over in the decoder (skipped=).
int picturesThrough(const QString& statsLine);
// The --stats line of a wall's tile `tile` (from 1), or of its total for 0.
QString tileStatsLine(const QString& standardOutput, int tile);

// Where a picture of display shape `aspectRatio` (width over height) belongs
// in a video area of `area`: as large as fits, centred, bars around it.
QRect pictureRect(QSize area, double aspectRatio);
