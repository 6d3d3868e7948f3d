#include "inputs/InputEntry.h"

#include "inputs/InputName.h"

QString InputEntry::maskedLocation() const
{
    return inputDisplayName(location);
}

QString InputEntry::maskedSubLocation() const
{
    return inputDisplayName(subLocation);
}

QString InputEntry::displayName() const
{
    return name.isEmpty() ? maskedLocation() : name;
}
