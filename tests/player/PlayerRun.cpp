/*
 * Runs the player under test, the ffmpeg tool and helper processes to their end, and gives tests
 * the sockets, live senders, clips and reference geometry to check them against. Process runs end
 * in waitForEnd(), which turns a QProcess into a ProcessResult. The waiting helpers consume output
 * as they go, so a caller that also wants the whole output keeps what they read and puts it back
 * in front. A driven player needs its private X server first, then its window, then its actions.
 * The functions near the end work on plain values: stats lines, rectangles, colours and ffmpeg
 * arguments.
 */
#include "PlayerRun.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSizeF>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// The tag ffmpeg writes for a scale filter matrix name.
QString colorspaceTag(const char* matrix)
{
    if (qstrcmp(matrix, "bt601") == 0)
        return QStringLiteral("smpte170m");
    if (qstrcmp(matrix, "bt2020") == 0)
        return QStringLiteral("bt2020nc");
    // Other names pass through unchanged, which suits bt709: the scale filter and -colorspace both
    // know it by that name.
    return QLatin1String(matrix);
}

// The limit for a whole run, shared by runProgram(), DrivenPlayer::finish() and
// runPlayerWithSender(); a process still running then is killed and reported as crashed.
constexpr int runTimeoutMilliseconds = 90000;

void startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                  const QStringList& environment)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Entries go in after the inherited variables, so they replace one of the same name. Only the
    // first '=' separates: "A=b=c" sets A to "b=c".
    for (const QString& entry : environment)
        variables.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
}

// Reads the lines `process` prints, `prefix` and a count of pictures sent,
// into `sent` until that reaches `pictures`, for at most `timeoutMilliseconds`.
bool waitForCount(QProcess& process, const QByteArray& prefix, int& sent, int pictures, int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (sent < pictures) {
        // Complete lines already buffered are used up before waiting, because waitForReadyRead()
        // only reports data that arrives anew. It also returns false when the process ends, so a
        // dead sender does not cost the full time.
        if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            // Each matching line carries a running total, so the newest replaces the last rather
            // than being added: after "frame=12" and "frame=25", `sent` is 25. Lines with another
            // prefix are skipped.
            if (line.startsWith(prefix))
                sent = line.mid(prefix.size()).toInt();
        }
    }
    return true;
}

// Reads a wall player's output into `printed` until a total line counts
// `frames` pictures shown, for at most a minute.
bool waitForTotalFrames(QProcess& process, int frames, QString& printed)
{
    const QDeadlineTimer deadline(60000);
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine());
            // A line read here is gone from the process's buffer, so it is kept for the final
            // result. The return below leaves later lines buffered for the next call. A total line
            // without a frames figure gives -1 and does not end the wait.
            printed += line;
            if (line.startsWith(QStringLiteral("total ")) && statsValue(line, QStringLiteral("frames")) >= frames)
                return true;
        }
        if (!process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
}

} // namespace

// An X server of one test's own: keys, clicks and the focus of a display
// shared with other tests' players could reach the wrong window.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        // A display number of its own, far from the low ones: a server that
        // searches for a free number (-displayfd alone) removes the socket
        // file of every live server it passes on the way, and a player of
        // another test then finds no server at its display.
        for (int attempt = 0; attempt < 5 && m_name.isEmpty(); ++attempt)
            start(QRandomGenerator::global()->bounded(firstDisplay, lastDisplay));
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    QString variable() const { return QStringLiteral("DISPLAY=") + m_name; }
    bool isUp() const { return !m_name.isEmpty(); }

private:
    static constexpr int firstDisplay = 1000;
    // bounded() leaves out its upper limit, so the numbers tried run from 1000 to 29999.
    static constexpr int lastDisplay = 30000;

    // Tries one display number and sets `m_name` only on success. An empty name is what makes the
    // constructor try again and what isUp() reports.
    void start(int display)
    {
        // Its warnings (xkbcomp's, on every keymap change) would fill an unread
        // pipe and stop the server. -noreset: the server would otherwise reset
        // as its last client leaves, which each xdotool search for the window
        // is until the player connects, and refuse a player that connects
        // during the reset ("no display").
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral(XVFB_EXECUTABLE),
                       {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1920x1200x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // The server writes its display number once it accepts clients, and
        // exits at once when that number is taken.
        QByteArray number;
        // The number may arrive in pieces, so reading goes on until its newline. The wait fails
        // when the server exits or stays silent for ten seconds.
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.contains('\n')) {
            m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
            return;
        }
        // The same QProcess serves the next attempt, and it cannot be started again while a server
        // is still running in it.
        m_server.kill();
        m_server.waitForFinished();
    }

    QProcess m_server;
    QString m_name;
};

namespace {

// Returns only what xdotool printed, without the final newline, so that a window id can go
// straight into another command. Its exit code is not looked at: a search that finds nothing shows
// as an empty string.
QString xdotool(const PrivateDisplay& display, const QStringList& arguments)
{
    const ProcessResult result = runProgram(QStringLiteral(XDOTOOL_EXECUTABLE), arguments, {display.variable()});
    return result.standardOutput.trimmed();
}

} // namespace

ProcessResult waitForEnd(QProcess& process, int timeoutMilliseconds)
{
    ProcessResult result;
    if (!process.waitForFinished(timeoutMilliseconds)) {
        // After the kill, the second wait lets the process end before its pipes are read below, so
        // that output from before the kill is still collected. The exit code then stays at its
        // initial -1. A timeout of 0 serves to end a running process at once.
        process.kill();
        process.waitForFinished();
        result.crashed = true;
    } else {
        result.crashed = process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    return result;
}

bool waitForStandardError(QProcess& process, const QString& text, int timeoutMilliseconds, QString& collected)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // waitForReadyRead() watches the current read channel only; left on standard output, it would
    // not wake for a message on standard error. The channel is set back before returning, since
    // the line-reading helpers take standard output from it.
    process.setReadChannel(QProcess::StandardError);
    bool seen = false;
    for (;;) {
        collected += QString::fromUtf8(process.readAllStandardError());
        // The search covers all the collected text and not just the latest piece, so a message
        // split over two reads is still found.
        seen = collected.contains(text);
        if (seen || !process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    process.setReadChannel(QProcess::StandardOutput);
    return seen;
}

ProcessResult runProgram(const QString& program, const QStringList& arguments, const QStringList& environment)
{
    QProcess process;
    startProcess(process, program, arguments, environment);
    return waitForEnd(process, runTimeoutMilliseconds);
}

ProcessResult runPlayer(const QStringList& arguments, const QStringList& environment)
{
    return runProgram(QStringLiteral(PLAYER_EXECUTABLE), arguments, environment);
}

// Each early return leaves `m_window` empty, so callers must ask hasWindow() before acting. The
// constructor blocks until the window is found or the search gives up.
DrivenPlayer::DrivenPlayer(const QStringList& arguments, const QString& workingDirectory)
    : m_display(std::make_unique<PrivateDisplay>())
{
    if (!m_display->isUp())
        return;
    m_process.setWorkingDirectory(workingDirectory);
    startProcess(m_process, QStringLiteral(PLAYER_EXECUTABLE), arguments, {m_display->variable()});
    if (!m_process.waitForStarted())
        return;
    QElapsedTimer searching;
    searching.start();
    while (m_window.isEmpty() && m_process.state() == QProcess::Running && searching.elapsed() < 20000) {
        // The search prints one window id per line, and the first is taken. Until the window is
        // visible the result is empty, and the loop tries again after a short pause.
        m_window = xdotool(*m_display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(m_process.processId())})
                       .section(QLatin1Char('\n'), 0, 0);
        if (m_window.isEmpty())
            QThread::msleep(20);
    }
    // The clock starts even when no window was found; finish() checks hasWindow() before using it.
    m_shown.start();
}

// The player is killed here, while its display is still up: `m_display` is declared first and so
// destroyed last. The destructor is defined in this file because deleting the PrivateDisplay needs
// its complete type.
DrivenPlayer::~DrivenPlayer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString DrivenPlayer::act(const QStringList& arguments)
{
    QStringList withWindow = arguments;
    // Works on a copy and replaces WINDOW anywhere in an argument, not just where it is the whole
    // of one. Without a window it would be replaced by nothing, hence the check of hasWindow()
    // beforehand.
    withWindow.replaceInStrings(QStringLiteral("WINDOW"), m_window);
    return xdotool(*m_display, withWindow);
}

bool DrivenPlayer::waitForTotalFrames(int frames)
{
    // The leading :: picks the free function; the member of the same name would otherwise hide it.
    // Lines read on the way collect in `m_printed` for finish().
    return ::waitForTotalFrames(m_process, frames, m_printed);
}

bool DrivenPlayer::waitForStandardError(const QString& text, int timeoutMilliseconds)
{
    // Starts empty for each call, so a message that an earlier call already read cannot satisfy
    // this one. The text still goes into `m_errors`, whether or not the wait succeeded.
    QString collected;
    const bool seen = ::waitForStandardError(m_process, text, timeoutMilliseconds, collected);
    m_errors += collected;
    return seen;
}

// Unlike the free function of this name, it leaves the player running on a timeout, which lets
// runPlayerWith() use it as a delay that is cut short if the player ends.
bool DrivenPlayer::waitForEnd(int timeoutMilliseconds)
{
    return m_process.waitForFinished(timeoutMilliseconds);
}

ProcessResult DrivenPlayer::finish()
{
    // Without a display or a started player there is no process to wait for, so a crashed result
    // is made by hand.
    if (!m_display->isUp() || m_process.error() == QProcess::FailedToStart) {
        ProcessResult result;
        result.crashed = true;
        if (!m_display->isUp())
            result.standardError = QStringLiteral("Xvfb did not start");
        return result;
    }
    ProcessResult result = ::waitForEnd(m_process, runTimeoutMilliseconds);
    // What the waiting steps already consumed came before what is still buffered, so it goes in
    // front to restore the order of printing.
    result.standardOutput.prepend(m_printed);
    result.standardError.prepend(m_errors);
    m_millisecondsShown = hasWindow() ? m_shown.elapsed() : -1;
    return result;
}

InteractiveRun runPlayerWith(const QStringList& arguments, const QList<UserAction>& actions,
                             const QString& workingDirectory)
{
    InteractiveRun run;
    DrivenPlayer player(arguments, workingDirectory);
    for (const UserAction& action : actions) {
        // The order matters: first the window, then the wall's picture count if one is asked for,
        // and only then the delay. If the player ends during the delay, the remaining actions are
        // dropped, so `actionOutputs` can be shorter than `actions`.
        if (!player.hasWindow() || (action.totalFramesFirst > 0 && !player.waitForTotalFrames(action.totalFramesFirst))
            || player.waitForEnd(action.delayMilliseconds))
            break;
        run.actionOutputs << player.act(action.arguments);
    }
    run.result = player.finish();
    run.millisecondsShown = player.millisecondsShown();
    return run;
}

LoopbackPort::LoopbackPort(bool listening)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // any free port
    socklen_t length = sizeof address;
    // The kernel picks the port at bind(), and getsockname() reads it back into `address`. If a
    // step fails, `m_port` stays 0, which callers can test for.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // Without listen() the port refuses connections, yet the bound socket keeps it reserved for as
    // long as this object lives.
    if (listening)
        ::listen(m_socket, 16);
}

LoopbackPort::~LoopbackPort()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

// `servings` must hold at least one entry, since serve() falls back on the last one.
DroppingServer::DroppingServer(std::vector<Serving> servings)
    : m_servings(std::move(servings))
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(m_socket, 4) != 0)
        return;
    m_port = ntohs(address.sin_port);
    // Started last, once the socket listens and the port is known, because the thread uses the
    // members from its first moment. After a failed setup there is no thread and the port is 0.
    m_thread = std::thread([this] { serve(); });
}

DroppingServer::~DroppingServer()
{
    // The order is flag, join, close: the thread polls and accepts on `m_socket` until it has
    // ended, so the descriptor must stay open until then.
    m_stopping.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

std::vector<std::pair<DroppingServer::Clock::time_point, DroppingServer::Clock::time_point>>
DroppingServer::connections() const
{
    // Returns a copy made under the lock, as the serving thread may be appending meanwhile.
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

void DroppingServer::serve()
{
    while (!m_stopping.load()) {
        pollfd waiting{m_socket, POLLIN, 0};
        // The short timeout lets the loop look at `m_stopping` about 20 times a second instead of
        // blocking in accept() for good.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection < 0)
            continue;
        const Clock::time_point accepted = Clock::now();
        // The number of connections already closed is the index of this one. With two servings,
        // the third connection finds a size of 2, and min(2, 1) picks the last entry again.
        // connections() takes the mutex itself, so it must not be held here.
        const Serving& serving = m_servings[std::min(connections().size(), m_servings.size() - 1)];
        if (serving.awaitsRequest)
            awaitRequest(connection);
        send(connection, serving);
        // Read before the close: a thread held up between the two would
        // otherwise shorten the gap the client waited before its next attempt.
        const Clock::time_point closed = Clock::now();
        ::close(connection);
        // A connection is recorded only after its close, so connections() leaves out the one still
        // being served.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back(accepted, closed);
    }
}

// Reads the request to its end, so that closing after the answer does not
// reset the connection (a socket closed with unread input sends a reset,
// and the client may lose the answer).
void DroppingServer::awaitRequest(int connection)
{
    QByteArray request;
    // The blank line is sought in everything received so far, as it may be split between two
    // reads. A request body is not waited for. If the client closes early, the function returns
    // and serve() sends the answer regardless.
    while (!request.contains("\r\n\r\n") && !m_stopping.load()) {
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        request.append(buffer, int(received));
    }
}

void DroppingServer::send(int connection, const Serving& serving)
{
    const QByteArray& stream = serving.stream;
    const int chunks = serving.holdSeconds > 0.0 ? int(serving.holdSeconds * 20) : 1;
    // Rounded up, so that the stream fits into `chunks` pieces. For 1005 bytes over 0.5 s there
    // are 10 chunks of (1005 + 9) / 10 = 101 bytes, the last one 96, each followed by 50 ms of
    // sleep. An empty stream skips the loop, and its connection is closed without any hold.
    const int chunkSize = int(stream.size() + chunks - 1) / chunks;
    for (int offset = 0; offset < stream.size() && !m_stopping.load(); offset += chunkSize) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; the SIGPIPE
        // raised otherwise would by default end the whole test program.
        if (::send(connection, stream.constData() + offset, std::min<int>(chunkSize, stream.size() - offset),
                   MSG_NOSIGNAL)
            < 0)
            return;
        if (serving.holdSeconds > 0.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(serving.holdSeconds / chunks));
    }
}

int freeLoopbackPort()
{
    const LoopbackPort closed(false);
    // The port is read before `closed` is destroyed. From then on nothing reserves it, so that a
    // sender can listen there. It is 0 if no port could be had.
    return closed.port();
}

LiveSender::LiveSender(int port, const QString& colour)
{
    // With listen=1 ffmpeg is the TCP server and the player connects to it. -re holds it to real
    // time; without it the pictures would go out as fast as they are encoded, and a picture count
    // would say nothing about time. -g 25 puts a key frame at least every second.
    m_process.start(QStringLiteral(FFMPEG_EXECUTABLE),
                    {QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-re"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=%1:s=320x180:r=25").arg(colour), QStringLiteral("-c:v"),
                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                     QStringLiteral("-tune"), QStringLiteral("zerolatency"), QStringLiteral("-g"), QStringLiteral("25"),
                     QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-flush_packets"),
                     QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("mpegts"),
                     QStringLiteral("tcp://127.0.0.1:%1?listen=1").arg(port),
                     // "frame=N" on stdout twice a second; pictures are made once a player connected.
                     QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-stats_period"),
                     QStringLiteral("0.5")});
}

LiveSender::~LiveSender()
{
    stop();
}

bool LiveSender::started()
{
    return m_process.waitForStarted();
}

bool LiveSender::waitForPicturesSent(int pictures, int timeoutMilliseconds)
{
    // `m_picturesSent` lives on between calls, so `pictures` counts from the sender's start. A
    // second call for a number already reached returns at once.
    return waitForCount(m_process, "frame=", m_picturesSent, pictures, timeoutMilliseconds);
}

void LiveSender::stop()
{
    // Killed rather than asked to end, so the stream breaks off where it is. The wait matters as
    // well: the port can be taken by the next sender only once this process is gone.
    m_process.kill();
    m_process.waitForFinished();
}

RtspCamera::RtspCamera(int port, bool tcpOnly, const QString& user, const QStringList& picture)
{
    QStringList arguments{QStringLiteral(RTSP_CAMERA_SCRIPT), QStringLiteral("--port"), QString::number(port)};
    arguments += picture;
    if (tcpOnly)
        arguments << QStringLiteral("--tcp-only");
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user;
    m_process.start(QStringLiteral(SYSTEM_PYTHON), arguments);
    // The script prints the URL once the server listens.
    if (m_process.waitForStarted() && m_process.waitForReadyRead(10000))
        m_url = QString::fromUtf8(m_process.readLine()).trimmed();
    // No URL means the script failed or stayed silent. It gets up to a second to exit, so that its
    // error text is complete when read.
    if (m_url.isEmpty()) {
        m_process.waitForFinished(1000);
        m_error = QString::fromUtf8(m_process.readAllStandardError());
    }
}

bool RtspCamera::waitForPicturesSent(int pictures, int timeoutMilliseconds)
{
    return waitForCount(m_process, "sent ", m_picturesSent, pictures, timeoutMilliseconds);
}

void RtspCamera::stop()
{
    // Lets the destructor call this again after an explicit stop without effect. Otherwise the
    // script is asked to end, and killed if it has not done so within five seconds.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

ProcessResult runPlayerWithSender(const QStringList& arguments, const QList<SenderPhase>& phases)
{
    ProcessResult result;
    // One port serves every phase, since the player gets its URL once and must find each new
    // sender at the same place.
    const int port = freeLoopbackPort();
    QStringList withUrl = arguments;
    withUrl.replaceInStrings(QStringLiteral("URL"), QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    QProcess player;
    player.start(QStringLiteral(PLAYER_EXECUTABLE), withUrl);
    if (port <= 0 || !player.waitForStarted()) {
        result.crashed = true;
        return result;
    }
    constexpr int phaseTimeoutMilliseconds = 30000;
    QString said;
    std::unique_ptr<LiveSender> sender;
    for (int phase = 0; phase < phases.size(); ++phase) {
        // The old sender must be gone before the next one is made, as both listen on the same
        // port. For a phase with an empty colour this alone produces the silence.
        sender.reset();
        if (!phases[phase].colour.isEmpty()) {
            sender = std::make_unique<LiveSender>(port, phases[phase].colour);
            sender->started();
        }
        // The last phase is not timed and its `pictures` is not used. Its sender stays alive
        // through the final wait below, because `sender` is declared outside the loop.
        if (phase == phases.size() - 1)
            break;
        // A sending phase is over when ffmpeg's own count is reached, a silent one when the player
        // reports on standard error that it is reconnecting. That text is kept in `said` for the
        // result.
        const bool over = sender ? sender->waitForPicturesSent(phases[phase].pictures, phaseTimeoutMilliseconds)
                                 : waitForStandardError(player, QStringLiteral("reconnecting"),
                                                        phaseTimeoutMilliseconds, said);
        if (!over) {
            // A timeout of 0 kills a player that is still running, and its output is kept. The
            // message counts phases from 1.
            result = waitForEnd(player, 0);
            result.crashed = true;
            result.standardError.prepend(said + QStringLiteral("(sender phase %1 never ended)\n").arg(phase + 1));
            return result;
        }
    }
    result = waitForEnd(player, runTimeoutMilliseconds);
    result.standardError.prepend(said);
    return result;
}

QString ClipMaker::make(const QString& name, const QStringList& arguments, QString* error) const
{
    const QString file = path(name);
    // -y overwrites a file of the same name from an earlier call instead of asking. The output
    // file comes last, so `arguments` holds input and encoding options only.
    const ProcessResult result =
        runProgram(QStringLiteral(FFMPEG_EXECUTABLE),
                   QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-y")}
                       + arguments + QStringList{file});
    // `error` is written only on this path and must not be null.
    if (result.crashed || result.exitCode != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + result.standardError;
        return {};
    }
    return file;
}

QString makeFlatClip(const ClipMaker& maker, const QString& colour, int frames, QString* error)
{
    // The file is named after the colour alone, so a second clip of the same colour from the same
    // maker replaces the first, whatever its length.
    return maker.make(QStringLiteral("%1.mkv").arg(colour),
                      lavfiInput(QStringLiteral("color=c=%1:s=320x180:r=25").arg(colour))
                          + QStringList{QStringLiteral("-frames:v"), QString::number(frames), QStringLiteral("-pix_fmt"),
                                        QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")},
                      error);
}

QRect wallCell(QSize area, QSize grid, int index)
{
    constexpr int gap = 2;
    // Start of a cell along one side. One gap is added to the length so that each cell, the last
    // included, can be followed by one. For 3 cells on 1920 pixels the starts are 0, 641 and 1281,
    // and the end is 1922; less the gap, the cells cover 0-638, 641-1278 and 1281-1919.
    const auto edge = [](int cell, int cells, int length) {
        return int(std::lround(double(cell) * (length + gap) / cells));
    };
    // Cells count from 0, row by row: in a grid of 3 x 2, index 4 is column 1 of row 1.
    const int column = index % grid.width();
    const int row = index / grid.width();
    const QPoint topLeft(edge(column, grid.width(), area.width()), edge(row, grid.height(), area.height()));
    const QPoint end(edge(column + 1, grid.width(), area.width()) - gap, edge(row + 1, grid.height(), area.height()) - gap);
    // `end` lies one past the cell, while a QRect built from two points includes the second, hence
    // the step back.
    return QRect(topLeft, end - QPoint(1, 1));
}

QStringList lavfiInput(const QString& graph)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph};
}

int channelDistance(const QColor& colour, const Rgb& expected)
{
    // The worst channel counts, not the sum: (250, 3, 0) against pure red gives 5. Alpha is
    // ignored.
    return std::max({std::abs(colour.red() - expected.red), std::abs(colour.green() - expected.green),
                     std::abs(colour.blue() - expected.blue)});
}

int statsValue(const QString& statsLine, const QString& key)
{
    // The word boundary keeps a key from matching the tail of a longer one: "ms" does not match in
    // "latency_ms=12". Only whole digits are read, so "fps=24.9" gives 24; statsFigure() is for
    // such values. The first match in the line counts.
    const QRegularExpression pattern(QStringLiteral("\\b%1=(\\d+)").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(statsLine);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

double statsFigure(const QString& statsLine, const QString& key)
{
    const QRegularExpression pattern(QStringLiteral("\\b%1=(\\d+(\\.\\d+)?)").arg(QRegularExpression::escape(key)));
    const QRegularExpressionMatch match = pattern.match(statsLine);
    return match.hasMatch() ? match.captured(1).toDouble() : -1.0;
}

double secondsShown(const QString& statsLine)
{
    const double framesPerSecond = statsFigure(statsLine, QStringLiteral("fps"));
    // The rate is over the intervals between the pictures shown.
    return framesPerSecond > 0.0 ? (statsValue(statsLine, QStringLiteral("frames")) - 1) / framesPerSecond : 0.0;
}

int picturesThrough(const QString& statsLine)
{
    // The line must carry all three figures, as a missing one would enter the sum as -1.
    return statsValue(statsLine, QStringLiteral("frames")) + statsValue(statsLine, QStringLiteral("dropped"))
        + statsValue(statsLine, QStringLiteral("skipped"));
}

QString tileStatsLine(const QString& standardOutput, int tile)
{
    // The space at the end keeps tile 1 from matching the line of tile 10. The first matching line
    // is returned; with none, the empty string makes statsValue() answer -1.
    const QString prefix = tile > 0 ? QStringLiteral("tile=%1 ").arg(tile) : QStringLiteral("total ");
    for (const QString& line : standardOutput.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line;
    }
    return {};
}

QRect pictureRect(QSize area, double aspectRatio)
{
    // Only the ratio of the starting size matters, as it is scaled to the largest fit and rounded
    // to whole pixels. A 16:9 picture in 800x600 becomes 800x450 and sits at (0, 75). When the
    // spare space is odd, the extra pixel goes to the right or bottom bar.
    const QSize fitted = QSizeF(aspectRatio, 1.0).scaled(QSizeF(area), Qt::KeepAspectRatio).toSize();
    return QRect(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

QSize evenSize(QSize size)
{
    // Adding one and clearing the lowest bit rounds up to even: 321 becomes 322, and 320 stays
    // 320.
    return QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1);
}

QStringList clipEncoding(const QString& graph, QSize size, int frames, const char* pixelFormat,
                         const char* matrix, const char* range, const char* codec)
{
    // The filters run in order: scale converts matrix and range, format sets the stored layout,
    // and crop cuts to the final size. A 321x181 clip thus starts from a 322x182 graph. Without
    // exact=1, crop would round an odd size down for subsampled formats. The last two options only
    // label the stream and must agree with the conversion. The output file is not included;
    // ClipMaker::make() appends it.
    return {QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            graph,
            QStringLiteral("-vf"),
            QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=%3,crop=%4:%5:0:0:exact=1")
                .arg(QLatin1String(matrix), QLatin1String(range), QLatin1String(pixelFormat))
                .arg(size.width())
                .arg(size.height()),
            QStringLiteral("-frames:v"),
            QString::number(frames),
            QStringLiteral("-c:v"),
            QLatin1String(codec),
            QStringLiteral("-color_range"),
            QLatin1String(range),
            QStringLiteral("-colorspace"),
            colorspaceTag(matrix)};
}

