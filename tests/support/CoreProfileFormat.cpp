/*
 * Replaces Qt's process-wide default surface format, which widgets created later pick up.
 */
#include "CoreProfileFormat.h"

#include <QSurfaceFormat>

void useCoreProfileByDefault()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
}
