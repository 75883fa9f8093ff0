// The active view of a DXF file: the *ACTIVE record of the VPORT table.
#include "dxf_vport.h"

#include <cmath>
#include <cstring>

namespace host {

namespace {

// Scans DXF text as pairs of lines, a group code and then its value, and picks out the centre,
// height and aspect of the active viewport. The scan takes VPORT records after the TABLES name and
// stops at that section's ENDSEC. Values gather in one View until the next code 0 closes the
// record, when it is accepted or thrown away and the state is reset. The trimming and number
// helpers make stray blanks and malformed values harmless to the comparison of codes.
std::string trimmed(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

/// The next line of the text (without its end), or false at the end.
bool nextLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const void* nl = std::memchr(rest.data(), '\n', rest.size());
    const std::size_t n =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - rest.data()) : rest.size();
    line = rest.substr(0, n);
    rest.remove_prefix(nl ? n + 1 : n);
    return true;
}

// The whole text must be a finite number: "12.5mm", an empty value and "inf" are refused, and the
// caller then leaves its field as it was.
bool number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(v);
}

}  // namespace

std::optional<View> readActiveView(std::string_view text) {
    std::string_view codeLine, valueLine;
    std::string value;
    bool inTables = false, inVport = false, active = false;
    View v;
    bool haveCentre = false, haveHeight = false;
    std::optional<View> found;
    auto finish = [&] {
        if (inVport && active && haveHeight && v.height > 0 && v.aspect > 0 && haveCentre)
            found = v;
        inVport = false;
        active = false;
        haveCentre = haveHeight = false;
        v = View{};
    };
    while (nextLine(text, codeLine) && nextLine(text, valueLine)) {
        const std::string code = trimmed(codeLine);
        value = trimmed(valueLine);
        if (code == "0") {
            finish();
            if (value == "ENDSEC" && inTables) break;
            if (value == "VPORT" && inTables) inVport = true;
            continue;
        }
        if (code == "2" && value == "TABLES") {
            inTables = true;
            continue;
        }
        // Once a record has been accepted, the values of later ones are passed over, so the first
        // usable record wins.
        if (!inVport || found) continue;
        double x = 0;
        if (code == "2") {
            std::string up = value;
            for (char& c : up)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            active = up == "*ACTIVE";
        } else if (code == "12" && number(value, x)) {
            v.centre.x = x;
            haveCentre = true;
        } else if (code == "22" && number(value, x)) {
            v.centre.y = x;
        } else if (code == "40" && number(value, x)) {
            v.height = x;
            haveHeight = true;
        } else if (code == "41" && number(value, x)) {
            v.aspect = x;
        }
    }
    // The text may end without a closing code 0, so the last record is closed here.
    finish();
    return found;
}

void readActiveViewInto(Drawing& d, std::string_view bytes) {
    if (const auto v = readActiveView(bytes)) d.setView(*v);
}

}  // namespace host
