// The active view of a DXF file: the *ACTIVE record of the VPORT table.
#include "dxf_vport.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace host {

namespace {

std::string trimmed(std::string s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool number(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && std::isfinite(v);
}

}  // namespace

std::optional<View> readActiveView(std::istream& in) {
    std::string codeLine, value;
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
    while (std::getline(in, codeLine) && std::getline(in, value)) {
        const std::string code = trimmed(codeLine);
        value = trimmed(value);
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
    finish();
    return found;
}

void readActiveViewInto(Drawing& d, const std::string& path, const std::string* bytes) {
    std::optional<View> v;
    if (bytes) {
        std::istringstream in(*bytes);
        v = readActiveView(in);
    } else {
        std::ifstream in(path, std::ios::binary);
        if (in) v = readActiveView(in);
    }
    if (v) d.setView(*v);
}

}  // namespace host
