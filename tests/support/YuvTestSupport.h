#pragma once

#include <OpenGLWidget/Image_YUV420P.h>

#include <QColor>

// A frame of one Y, U and V value, with the planes the layout asks for.
Image_YUV420P uniformFrame(int width, int height, uchar y, uchar u, uchar v);

// Distinct bytes per position, so a skewed or shifted row cannot match.
QByteArray patternPlane(int width, int height, int seed);

// What the YUV fragment program shows for one sample triple, in 8 bits.
QColor shownColour(uchar y, uchar u, uchar v);
