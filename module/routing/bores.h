// The standard series of nominal bores offered by the dialogs.
#pragma once

#include <array>
#include <string>

inline constexpr std::array<const char*, 48> kStdBores = {
    "6",    "8",    "10",   "15",   "20",   "25",   "32",   "40",   "50",   "65",   "80",   "100",
    "125",  "150",  "200",  "250",  "300",  "350",  "400",  "450",  "500",  "550",  "600",  "650",
    "700",  "750",  "800",  "850",  "900",  "950",  "1000", "1100", "1200", "1300", "1400", "1500",
    "1600", "1700", "1800", "1900", "2000", "2200", "2400", "2600", "2800", "3000", "3200", "3400"};

/// Position of a bore text in the series, or -1.
inline int StdBoreIndex(const std::string& bore) {
    for (std::size_t i = 0; i < kStdBores.size(); ++i)
        if (bore == kStdBores[i]) return static_cast<int>(i);
    return -1;
}
