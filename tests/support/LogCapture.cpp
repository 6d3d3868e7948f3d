/*
 * Swaps spdlog's default logger for one whose sink keeps each record in memory, and restores the
 * old one on destruction. The queries filter the sink's vector in arrival order and return copies,
 * except records(), whose reference follows later logging and clear().
 */
#include "LogCapture.h"

#include <sstream>

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    std::vector<LogRecord> records;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // The payload is a view without a terminator, so it is copied by length. File and function
        // names are null when a call carries no source location; they become empty strings.
        records.push_back({ msg.level, std::string(msg.payload.data(), msg.payload.size()),
                            msg.source.filename ? msg.source.filename : "", msg.source.line,
                            msg.source.funcname ? msg.source.funcname : "" });
    }
    void flush_() override {}
};

LogCapture::LogCapture()
    : m_sink(std::make_shared<Sink>())
    , m_previous(spdlog::default_logger())
{
    auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
    // A new logger starts at info, which would drop debug records; trace records are still
    // dropped.
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture()
{
    // Nested captures must end in reverse order, or an outer logger is put back too early.
    spdlog::set_default_logger(m_previous);
}

const std::vector<LogRecord>& LogCapture::records() const
{
    return m_sink->records;
}

std::vector<LogRecord> LogCapture::atLevel(spdlog::level::level_enum level) const
{
    std::vector<LogRecord> out;
    for (const LogRecord& record : m_sink->records)
        if (record.level == level)
            out.push_back(record);
    return out;
}

std::vector<LogRecord> LogCapture::withMessage(const std::string& message) const
{
    std::vector<LogRecord> out;
    for (const LogRecord& record : m_sink->records)
        if (record.message == message)
            out.push_back(record);
    return out;
}

std::vector<LogRecord> LogCapture::errors() const
{
    std::vector<LogRecord> out;
    // Levels rise in severity, so critical records count as well.
    for (const LogRecord& record : m_sink->records)
        if (record.level >= spdlog::level::err)
            out.push_back(record);
    return out;
}

void LogCapture::clear()
{
    m_sink->records.clear();
}

std::string LogCapture::dump() const
{
    std::ostringstream out;
    for (const LogRecord& record : m_sink->records)
        out << spdlog::level::to_string_view(record.level).data() << " " << record.function << " ("
            << record.file << ":" << record.line << "): " << record.message << "\n";
    return out.str();
}
