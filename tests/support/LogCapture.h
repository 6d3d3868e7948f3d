#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One record as the host's default logger received it.
struct LogRecord
{
    spdlog::level::level_enum level;
    std::string message;
    std::string file;
    int line;
    std::string function;
};

// Installs a default logger at debug level that keeps every record, and puts
// the previous default logger back when it goes out of scope.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    const std::vector<LogRecord>& records() const;
    std::vector<LogRecord> atLevel(spdlog::level::level_enum level) const;
    // Records whose message equals `message` exactly.
    std::vector<LogRecord> withMessage(const std::string& message) const;
    // Records at `err` or above.
    std::vector<LogRecord> errors() const;
    void clear();
    // Every record, one per line, for failure messages.
    std::string dump() const;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};
