#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

// FFmpeg's log lines, all through one callback: each of the secrets given
// shows as ***, and a thread may hold its lines back instead of printing them.

// From now on FFmpeg's log lines show each of `secrets` as ***.
void setFfmpegLogSecrets(const QList<QByteArray>& secrets);

// While it lives, the FFmpeg log lines of the thread that made it are kept
// here, secrets hidden, rather than printed; on destruction they are dropped
// unless print() was called. One per thread at a time.
class HeldFfmpegLog
{
public:
    HeldFfmpegLog();
    ~HeldFfmpegLog();
    HeldFfmpegLog(const HeldFfmpegLog&) = delete;
    HeldFfmpegLog& operator=(const HeldFfmpegLog&) = delete;

    // The text of the last error line held, without FFmpeg's "[tcp @ 0x...] " prefix; empty if none.
    QString lastError() const;
    // Puts the lines held so far out on stderr.
    void print();

    // From the log callback, on this thread: a line at FFmpeg's log `level`.
    void hold(int level, const QByteArray& line) { m_lines.emplace_back(level, line); }

private:
    std::vector<std::pair<int, QByteArray>> m_lines;
};
