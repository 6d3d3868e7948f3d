#pragma once

#include <QString>

// Renderer and version strings of a context made from the default surface format.
struct GLInfo
{
    QString renderer;
    QString version;

    static GLInfo query();
};
