#pragma once

#include <QString>

// The exit statuses, and the one-line messages on stderr.
constexpr int playbackError = 1;
constexpr int usageError = 2;

// Prints "openglwidget_player: `message`" on stderr and returns `exitCode`.
int reportError(const QString& message, int exitCode);
