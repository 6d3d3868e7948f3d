#pragma once

// Every record goes to spdlog's process-wide default logger, which the host
// configures; the library never touches its level, sinks or pattern.
// These macros keep `debug` records at run time (spdlog's own SPDLOG_DEBUG is
// compiled out unless SPDLOG_ACTIVE_LEVEL is lowered) and attach the source
// location: file as compiled, line and bare function name.

#include <spdlog/spdlog.h>

// With no default logger (after spdlog::shutdown(), drop_all() or
// set_default_logger(nullptr)) the record is simply not written.
#define OGW_LOG(level, ...)                                                                        \
    do {                                                                                           \
        if (spdlog::logger* ogwLogger = spdlog::default_logger_raw())                              \
            ogwLogger->log(spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level,         \
                           __VA_ARGS__);                                                           \
    } while (false)

#define OGW_DEBUG(...) OGW_LOG(spdlog::level::debug, __VA_ARGS__)
#define OGW_WARN(...) OGW_LOG(spdlog::level::warn, __VA_ARGS__)
#define OGW_ERROR(...) OGW_LOG(spdlog::level::err, __VA_ARGS__)
