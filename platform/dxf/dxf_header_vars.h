// Group codes of the header variables whose code is not the plain one for
// their kind of value (70 for integers, 40 for reals, 1 for texts, 10 for
// points). Reader and writer agree on these so a variable keeps its code.
#pragma once

#include <string_view>

namespace host::dxf {

struct HeaderVarCode {
    std::string_view name;  // without the '$'
    int code;
};

inline constexpr HeaderVarCode kHeaderVarCodes[] = {
    // texts and names
    {"CLAYER", 8},
    {"CELTYPE", 6},
    {"TEXTSTYLE", 7},
    {"DIMSTYLE", 2},
    {"CMLSTYLE", 2},
    {"UCSNAME", 2},
    {"PUCSNAME", 2},
    {"UCSBASE", 2},
    {"PUCSBASE", 2},
    {"UCSORTHOREF", 2},
    {"PUCSORTHOREF", 2},
    {"DIMTXSTY", 7},
    {"DWGCODEPAGE", 3},
    {"FINGERPRINTGUID", 2},
    {"VERSIONGUID", 2},
    {"HANDSEED", 5},
    // integers with codes other than 70
    {"CECOLOR", 62},
    {"CELWEIGHT", 370},
    {"CEPSNTYPE", 380},
    {"ENDCAPS", 280},
    {"JOINSTYLE", 280},
    {"LWDISPLAY", 290},
    {"XEDIT", 290},
    {"EXTNAMES", 290},
    {"PSTYLEMODE", 290},
    {"OLESTARTUP", 290},
    {"SORTENTS", 280},
    {"INDEXCTL", 280},
    {"HIDETEXT", 290},
    {"XCLIPFRAME", 290},
    {"HALOGAP", 280},
    {"OBSLTYPE", 280},
    {"INTERSECTIONDISPLAY", 290},
    {"DIMASSOC", 280},
    {"CSHADOW", 280},
    {"DIMLWD", 70},
    {"DIMLWE", 70},
    {"DIMCLRD", 70},
    {"DIMCLRE", 70},
    {"DIMCLRT", 70},
    // reals with codes other than 40
    {"ANGBASE", 50},
    {"DIMJOGANG", 40},
};

/// The code of a variable named without '$' in upper case; 0 when it has the
/// plain code of its kind.
inline int headerVarCode(std::string_view name) {
    for (const auto& v : kHeaderVarCodes)
        if (v.name == name) return v.code;
    return 0;
}

}  // namespace host::dxf
