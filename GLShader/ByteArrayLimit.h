#pragma once

#include <QByteArray>

#include <limits>

// The most bytes one QByteArray buffer of the library holds. Qt 5 keeps the
// header and a terminating null in one allocation of at most INT_MAX bytes;
// the Qt 6 build keeps that limit too, so both builds refuse the same frames.
constexpr qint64 maxByteArrayBytes = std::numeric_limits<int>::max() - qint64(sizeof(QByteArrayData)) - 1;
