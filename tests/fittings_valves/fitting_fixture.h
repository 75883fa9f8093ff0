// An in-process host with the program's two layers and a routing dialog
// set up for in-line fittings, plus helpers to spell journal lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "routing/KeldaDlg.h"
#include "test_support.h"

namespace fittings_test {

// One dimension row used throughout: half the pipe diameter, flange
// diameter, flange length, ring thickness, half the hub diameter and the
// face-to-face length of the fitting.
constexpr double kHalfPipe = 50, kFlangeDia = 200, kFlangeLen = 80, kRing = 20, kHubHalf = 60,
                 kFaceToFace = 300;
constexpr double kScale = 10;

struct FittingHost {
    testing_support::ScriptedHost h;
    CKeldaDlg dlg;

    explicit FittingHost(const std::string& script = "") : h(script) {
        h.host().issueCommand({"LAYER", "M", "kdpipe", ""});
        h.host().issueCommand({"LAYER", "M", "kdcenter", ""});
        dlg.m_lineType = 1;
        dlg.m_jointType = 1;
        dlg.m_scale = kScale;
        dlg.m_color = "6";
        dlg.m_valveJoint = 1;
        dlg.m_prevFlanged = 0;
        dlg.m_atCurrent = 0;
        dlg.m_flowDir = 1;
        dlg.m_handwheel = 1;
        dlg.m_curPt = {0, 0, 0};
    }

    /// The journal without the layer set-up.
    std::vector<std::string> calls() const {
        auto j = h.journal();
        j.erase(j.begin(), j.begin() + 2);
        return j;
    }

    /// The journal from index `from` of calls() on.
    std::vector<std::string> callsFrom(std::size_t from) const {
        const auto c = calls();
        if (from >= c.size()) return {};
        return {c.begin() + static_cast<std::ptrdiff_t>(from), c.end()};
    }
};

/// A LINE command between two points as the journal writes them.
inline std::string Line(const std::string& p, const std::string& q) {
    return "\"LINE\" " + p + " " + q + " \"\"";
}

inline std::string Pt(const ads_point& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.4f,%.4f)", p.x, p.y);
    std::string s = buf;
    for (auto pos = s.find("-0.0000"); pos != std::string::npos; pos = s.find("-0.0000"))
        s.erase(pos, 1);
    return s;
}

}  // namespace fittings_test
