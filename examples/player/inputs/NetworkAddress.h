#pragma once

#include <QByteArray>

// A URL of a network protocol (tcp://, rtsp://, ...), as opposed to a file name.
bool isNetworkAddress(const QByteArray& path);
