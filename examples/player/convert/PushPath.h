#pragma once

#include <QString>

// Which exported refresh call the player feeds.
enum class PushPath { Yuv420, Rgba };
// What --path asks for: the cheapest correct path for each source, or one forced.
enum class PathChoice { Auto, Yuv420, Rgba };

QString pushPathName(PushPath path);
