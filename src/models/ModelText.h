#pragma once

#include <QString>
#include <string>

namespace ovidat::models {

// Core texts are UTF-8; the models hand them to Qt as QString.
inline QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace ovidat::models
