#include "inputs/NetworkAddress.h"

#include <cctype>

bool isNetworkAddress(const QByteArray& path)
{
    const int schemeEnd = path.indexOf("://");
    if (schemeEnd <= 0)
        return false;
    const QByteArray scheme = path.left(schemeEnd).toLower();
    for (const char c : scheme) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return scheme != "file";
}
