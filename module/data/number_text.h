// Numbers written as text for the drawing and the material list.
#pragma once

#include <cstdio>
#include <string>

namespace kelda {

/// value with `decimals` decimals ("%.*f"), however many digits it has
/// before the point: a text cut to a buffer's size would be another number.
inline std::string FixedText(double value, int decimals) {
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace kelda
