/*
 * Prints a message and hands the exit code back, so callers can report and return in one
 * statement.
 */
#include "base/PlayerMessages.h"

#include <cstdio>

int reportError(const QString& message, int exitCode)
{
    std::fprintf(stderr, "openglwidget_player: %s\n", qUtf8Printable(message));
    return exitCode;
}
