// A routing dialog on an in-process host whose prompts read a script: the
// drawing members of CKeldaDlg are called as the routing loop calls them.
// The host has the program's two layers with kdpipe current, as the route
// start leaves it, and the data folder beside the host program holds the
// dimension and tee rows below.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "routing/KeldaDlg.h"
#include "test_support.h"

namespace testing_support {

// Rows of the 150LB file: DN100 has a half OD of 50 and an elbow leg of 150,
// DN50 a half OD of 30 and an elbow leg of 80, DN200 a half OD of 100.
inline const char* const kDimRows =
    "header\n"
    "100 100 150 64 150 240 80 20 140 150 200 200 200 200 120 200 100 60\n"
    "50 60 80 30 80 160 60 16 80 100 150 150 150 150 90 150 76 40\n"
    "200 200 250 100 250 400 120 30 260 280 300 300 300 300 150 300 150 100\n";
// Tee DN100: run 110, branch to DN50 90. DN200 has a run length that single
// precision cannot hold exactly.
inline const char* const kTeeRows =
    "header\n"
    "100 100X100:110 100X50:90\n"
    "50 50X50:64\n"
    "200 200X200:100000.1 200X100:90\n";

/// The main dialog's settings a fitting reads.
struct RouteSettings {
    int lineType = 1;   // 1 single line, 2 double line
    int jointType = 1;  // 1 butt weld, 2 socket
    double scale = 100.0;
};

class FittingHost {
public:
    explicit FittingHost(const std::string& script = "", const RouteSettings& settings = {})
        : h(script, (dir.path() / "acad.exe").string()) {
        writeFile(dir / "velmo" / "150lb.txt", kDimRows);
        writeFile(dir / "velmo" / "tee.txt", kTeeRows);
        h.host().issueCommand({"LAYER", "M", "kdpipe", ""});
        h.host().issueCommand({"LAYER", "M", "kdcenter", ""});
        h.host().issueCommand({"LAYER", "S", "kdpipe", ""});
        dlg.m_lineType = settings.lineType;
        dlg.m_jointType = settings.jointType;
        dlg.m_scale = settings.scale;
        dlg.m_color = "6";
        dlg.m_pressure = "150LB";
        dlg.m_valveJoint = 1;
        dlg.m_prevFlanged = 0;
        dlg.m_flowDir = 1;
        dlg.m_handwheel = 1;
        dlg.m_curPt = ads_point{0, 0, 0};
        dlg.m_runAngle = 0;
        dlg.m_atCurrent = 0;
        dlg.m_lastElbow = 0;
        dlg.m_turnDone = 1;
    }

    /// The commands issued after the layer set-up.
    std::vector<std::string> calls() const {
        const auto& j = h.journal();
        return {j.begin() + kSetUpCalls, j.end()};
    }
    /// The calls from index `from` on.
    std::vector<std::string> callsFrom(std::size_t from) const {
        const auto c = calls();
        if (from >= c.size()) return {};
        return {c.begin() + static_cast<std::ptrdiff_t>(from), c.end()};
    }
    /// Index of the first call equal to what at or after from; -1 if none.
    int find(const std::string& what, int from = 0) const { return findLine(calls(), what, from); }
    /// The first of lines not found, in this order, among the calls; "" when
    /// all are there.
    std::string missingInOrder(const std::vector<std::string>& lines) const {
        int at = 0;
        for (const auto& line : lines) {
            const int i = find(line, at);
            if (i < 0) return line;
            at = i + 1;
        }
        return "";
    }
    /// How often the transcript shows text.
    std::size_t count(const std::string& text) const {
        const std::string& t = h.transcript();
        std::size_t n = 0;
        for (auto p = t.find(text); p != std::string::npos; p = t.find(text, p + 1)) ++n;
        return n;
    }

    static constexpr int kSetUpCalls = 3;
    TempDir dir;
    ScriptedHost h;
    CKeldaDlg dlg;
};

// Journal lines as the host writes them.
inline std::string Line(const std::string& a, const std::string& b) {
    return "\"LINE\" " + a + " " + b + " \"\"";
}
inline std::string Arc(const std::string& a, const std::string& b, const std::string& c) {
    return "\"arc\" " + a + " " + b + " " + c;
}
inline std::string Dot(const std::string& at) { return "\"DONUT\" \"0\" 120.0000 " + at + " \"\""; }

/// A point as the journal writes it, without a sign on zero.
inline std::string Pt(const ads_point& p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.4f,%.4f)", p.x, p.y);
    std::string s = buf;
    for (auto pos = s.find("-0.0000"); pos != std::string::npos; pos = s.find("-0.0000"))
        s.erase(pos, 1);
    return s;
}

}  // namespace testing_support
