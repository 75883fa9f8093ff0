// The HEADER and CLASSES sections of a DXF file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "dxf_codec.h"
#include "dxf_header_vars.h"
#include "dxf_pairs.h"
#include "dxf_writer.h"

namespace host::dxfw {

/// The classes kept from a file (the kept objects may need them).
void Writer::classes() {
    // Without kept classes the section is left out whole, not written empty.
    if (d_.keptClasses().empty()) return;
    out_.section("CLASSES");
    for (const auto& c : d_.keptClasses()) {
        out_.dxfString(0, "CLASS");
        for (const auto& p : c) keptPair(p);
    }
    out_.dxfString(0, "ENDSEC");
}

void Writer::header() {
    out_.dxfString(999, "Kelda drawing");
    out_.section("HEADER");
    out_.dxfString(9, "$ACADVER");
    out_.dxfString(1, "AC1015");
    out_.dxfString(9, "$DWGCODEPAGE");
    // Readers decode the file's strings by this code page, so it has to agree with what enc_
    // produces.
    out_.dxfString(3, "ANSI_936");
    out_.dxfString(9, "$HANDSEED");
    // The first handle a reader may give to a new object, so it must lie above the handles written
    // in this file, those taken from nextSub_ included.
    out_.handleCode(5, plan_.next);
    out_.dxfString(9, "$CLAYER");
    out_.dxfString(8, enc_(d_.currentLayer().empty() ? std::string("0") : d_.currentLayer()));
    out_.dxfString(9, "$CECOLOR");
    const int cecolor = d_.currentColor();
    out_.dxfInt(62, cecolor >= 0 && cecolor <= 256 ? cecolor : kColorByLayer);
    for (const auto& [rawName, value] : d_.headerVars()) {
        std::string name = toUpperAscii(rawName);
        // Upper case and without the $, so that "$clayer" and "CLAYER" both match the names below.
        // Those five were written above and must not appear twice.
        if (!name.empty() && name[0] == '$') name.erase(0, 1);
        if (name.empty() || name == "ACADVER" || name == "DWGCODEPAGE" || name == "HANDSEED" ||
            name == "CLAYER" || name == "CECOLOR")
            continue;
        bool ok = true;
        for (char c : name)
            if (static_cast<unsigned char>(c) <= ' ') ok = false;
        if (!ok) continue;
        if (const double* real = std::get_if<double>(&value); real && !std::isfinite(*real)) {
            leftOutVariables_.push_back("$" + name);
            continue;
        }
        if (const Vec3* v = std::get_if<Vec3>(&value);
            v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z))) {
            leftOutVariables_.push_back("$" + name);
            continue;
        }
        if (const std::string* t = std::get_if<std::string>(&value); t && !fitsInFile(*t)) {
            leftOutVariables_.push_back("$" + name);
            continue;
        }
        // A code of 0 means the variable is not known; its kind is then kInvalid, and the value's
        // own type picks the group below.
        const int known = dxf::headerVarCode(name);
        const dxf::ValueKind knownKind = known ? dxf::valueKind(known) : dxf::ValueKind::kInvalid;
        // Written only after the checks have passed, since a name without a value would upset the
        // pairs after it.
        out_.dxfString(9, "$" + name);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) {
                    // For a variable not known, 5 goes in group 70 and 40000 in 90. A known 16-bit
                    // variable holding 40000 also falls back to 90.
                    const bool fits16 = v >= -32768 && v <= 32767;
                    if ((knownKind == dxf::ValueKind::kInt16 ||
                         knownKind == dxf::ValueKind::kBool) &&
                        fits16)
                        out_.dxfInt(known, v);
                    else if (knownKind == dxf::ValueKind::kInt32)
                        out_.dxfInt(known, v);
                    else
                        out_.dxfInt(fits16 ? 70 : 90, v);
                } else if constexpr (std::is_same_v<V, double>) {
                    // A known code is used only from 40 to 59; any other real goes in group 40.
                    out_.dxfReal(knownKind == dxf::ValueKind::kReal && known < 60 && known >= 40
                                     ? known
                                     : 40,
                                 v);
                } else if constexpr (std::is_same_v<V, std::string>) {
                    out_.dxfString(knownKind == dxf::ValueKind::kString ? known : 1, enc_(v));
                } else {
                    // What is left is taken to be a point, so a new type in the variant needs a
                    // branch of its own.
                    out_.coord(10, v.x, v.y, v.z);
                }
            },
            value);
    }
    out_.dxfString(0, "ENDSEC");
}

}  // namespace host::dxfw
