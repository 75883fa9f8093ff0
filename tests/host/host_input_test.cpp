// Script input: what each prompt accepts, and lines that do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "acdialog/script_input.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

TEST(HostInput, PointPromptAnswers) {
    struct Case {
        const char* line;
        int rc;
        double x, y;
    };
    for (const Case& c :
         {Case{"3,4", RTNORM, 3, 4}, Case{"1.5,-2,7", RTNORM, 1.5, -2}, Case{"", RTNONE, 0, 0},
          Case{"ESC", RTCAN, 0, 0}, Case{"esc", RTCAN, 0, 0}}) {
        ScriptedHost h(std::string("# a comment first\n") + c.line + "\n");
        ads_point p;
        EXPECT_EQ(h.host().getPoint(nullptr, "\nPoint: ", p), c.rc) << c.line;
        if (c.rc == RTNORM) {
            EXPECT_DOUBLE_EQ(p.x, c.x);
            EXPECT_DOUBLE_EQ(p.y, c.y);
        }
    }
}

TEST(HostInput, PointTextsReadAndPointsWritten) {
    struct Read {
        const char* text;
        bool ok;
        double x, y, z;
    };
    for (const Read& c :
         {Read{"3,4", true, 3, 4, 0}, Read{" 1.5 , -2 , 7 ", true, 1.5, -2, 7},
          Read{"1e3,2", true, 1000, 2, 0}, Read{"3", false, 0, 0, 0}, Read{"", false, 0, 0, 0},
          Read{"3,4,5,6", false, 0, 0, 0}, Read{"3,,4", false, 0, 0, 0},
          Read{"3,4,", false, 0, 0, 0}, Read{",4", false, 0, 0, 0}, Read{"inf,2", false, 0, 0, 0},
          Read{"a,b", false, 0, 0, 0},
          // As the C library reads numbers: a plus sign, hexadecimal, other
          // white space before, too large and too small.
          Read{"+1,2", true, 1, 2, 0}, Read{"0x10,1", true, 16, 1, 0}, Read{"\r3,4", true, 3, 4, 0},
          Read{"1.,.5", true, 1, 0.5, 0}, Read{"-.5e-3,7", true, -0.0005, 7, 0},
          Read{"1e400,0", false, 0, 0, 0}, Read{"1e-400,5", true, 0, 5, 0},
          Read{"nan,1", false, 0, 0, 0}, Read{"1e,2", false, 0, 0, 0},
          Read{"3,4\r", false, 0, 0, 0}}) {
        const auto p = host::parsePoint(c.text);
        ASSERT_EQ(p.has_value(), c.ok) << c.text;
        if (!p) continue;
        EXPECT_DOUBLE_EQ(p->x, c.x) << c.text;
        EXPECT_DOUBLE_EQ(p->y, c.y) << c.text;
        EXPECT_DOUBLE_EQ(p->z, c.z) << c.text;
    }
    struct Written {
        ads_point p;
        const char* text;
    };
    for (const Written& c :
         {Written{{1, 2, 0}, "(1.0000,2.0000)"}, Written{{1, 2, 3}, "(1.0000,2.0000,3.0000)"},
          Written{{-0.00001, 2, 0.00004}, "(0.0000,2.0000)"},
          Written{{-1.25, 1e6, -0.5}, "(-1.2500,1000000.0000,-0.5000)"},
          Written{{1e20, 2, 0}, "(100000000000000000000.0000,2.0000)"},
          Written{{1, 2.5, 1e20}, "(1.0000,2.5000,100000000000000000000.0000)"},
          Written{{1, 0.00025, 7}, "(1.0000,0.0003,7.0000)"}})
        EXPECT_EQ(host::formatPoint(c.p), c.text);
    // The widest number a double holds, in full.
    EXPECT_EQ(host::formatReal(1e308).size(), 309u + 5u);
    std::string appended = "at ";
    host::appendPoint(appended, ads_point{1, 2, 0});
    EXPECT_EQ(appended, "at (1.0000,2.0000)");
}

// Numbers are shown as "%.4f" shows them, whichever way they are written
// out: whole ten-thousandths, numbers next to them, halves of the last
// place, large and tiny ones, both signs.
TEST(HostInput, NumbersAreShownAsPrintfShowsThem) {
    std::vector<double> values{0.0,
                               -0.0,
                               1e-300,
                               -1e-300,
                               0.00005,
                               -0.00005,
                               0.00015,
                               0.00025,
                               1.00005,
                               2.5,
                               -2.5,
                               1e12,
                               109951162.7776,
                               109951162.7775,
                               1e15 + 0.5,
                               4503599627370495.5,
                               1e300};
    std::uint64_t seed = 88172645463325252u;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const double whole =
            static_cast<double>(static_cast<std::int64_t>(next() % 2000000000000) - 1000000000000) /
            10000.0;
        values.push_back(whole);
        values.push_back(std::nextafter(whole, 1e300));
        values.push_back(std::nextafter(whole, -1e300));
        values.push_back(whole + 0.00005);
        values.push_back(static_cast<double>(next() % 100000) / 3.0);
        values.push_back((static_cast<double>(next()) - 0x1p63) / 0x1p36);  // within 2^27 or so
        values.push_back((static_cast<double>(next() % 2000000) - 1000000.0 + 0.5) / 10000.0);
    }
    for (const double v : values) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        std::string want = buf;
        if (want == "-0.0000") want = "0.0000";
        std::string got;
        host::appendReal(got, v);
        ASSERT_EQ(got, want) << std::hexfloat << v;
    }
}

TEST(HostInput, ScriptLinesSplitAsWritten) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"LINE", {"LINE"}},
        {"LINE\n", {"LINE"}},
        {"LINE\n\n", {"LINE", ""}},
        {"\n\nZOOM\r\nE\r\n", {"", "", "ZOOM", "E"}},
        {"a\rb\n\r\n", {"a\rb", ""}},
        {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
    };
    for (const auto& c : cases) {
        host::ScriptInput in("test", c.text);
        std::vector<std::string> got;
        while (auto line = in.nextLine()) got.push_back(*line);
        EXPECT_EQ(got, c.lines) << testing::PrintToString(c.text);
    }
}

TEST(HostInput, CursorPickFollowsOrthoFromTheBasePoint) {
    ScriptedHost g("pick 100,3\npick 2,50\n");
    g.host().issueCommand({"ortho", "on"});
    ads_point base{0, 0, 0}, p;
    ASSERT_EQ(g.host().getPoint(&base, "\nP: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    EXPECT_DOUBLE_EQ(p.x, 100.0);
    ASSERT_EQ(g.host().getPoint(&base, "\nP: ", p), RTNORM);
    EXPECT_DOUBLE_EQ(p.x, 0.0);
    EXPECT_DOUBLE_EQ(p.y, 50.0);
}

TEST(HostInput, LineThatDoesNotFitStopsTheRunNamingTheLine) {
    ScriptedHost h("LINE\n0,0\nbanana\n");
    try {
        h.host().run();
        FAIL() << "expected the run to stop";
    } catch (const host::ScriptError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("line 3"), std::string::npos) << what;
        EXPECT_NE(what.find("banana"), std::string::npos) << what;
    }
}

TEST(HostInput, InputRunningOutWhileWaitingStopsTheRun) {
    ScriptedHost h("LINE\n0,0\n");
    EXPECT_THROW(h.host().run(), host::ScriptError);
    ScriptedHost k("");
    ads_point p;
    try {
        k.host().getPoint(nullptr, "\nP: ", p);
        FAIL();
    } catch (const host::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("input ran out"), std::string::npos);
    }
}

TEST(HostInput, KeywordPrompt) {
    ScriptedHost h("l\nX\n");
    h.host().initGet(7, "L R");
    std::string kw;
    EXPECT_EQ(h.host().getKword("\nSide: ", kw), RTNORM);
    EXPECT_EQ(kw, "L");
    h.host().initGet(7, "L R");
    EXPECT_THROW(h.host().getKword("\nSide: ", kw), host::ScriptError);
}

TEST(HostInput, EntitySelectionPicksNearestEntity) {
    ScriptedHost h("5,0.2\n500,500\n\n");
    ads_point a{0, 0, 0}, b{10, 0, 0}, c{0, 5, 0}, d{10, 5, 0};
    h.host().issueCommand({"LINE", a, b, ""});
    h.host().issueCommand({"LINE", c, d, ""});
    ads_name name;
    ads_point picked;
    ASSERT_EQ(h.host().entSel("\nSelect: ", name, picked), RTNORM);
    resbuf* list = acdbEntGet(name);
    ASSERT_NE(list, nullptr);
    std::string type;
    double y = -1;
    for (resbuf* rb = list; rb; rb = rb->rbnext) {
        if (rb->restype == 0) type = rb->resval.rstring;
        if (rb->restype == 10) y = rb->resval.rpoint.y;
    }
    acutRelRb(list);
    EXPECT_EQ(type, "LINE");
    EXPECT_DOUBLE_EQ(y, 0.0);
    // Nothing within the pick box: asked again; Enter gives up.
    EXPECT_EQ(h.host().entSel("\nSelect: ", name, picked), RTNONE);
}

TEST(HostInput, PolarAngleDistance) {
    ads_point o{1, 1, 0}, p;
    acutPolar(o, M_PI / 2, 2, p);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);
    EXPECT_NEAR(acutAngle(o, ads_point{1, 0, 0}), 3 * M_PI / 2, 1e-12);
    EXPECT_GE(acutAngle(o, ads_point{2, 1 - 1e-15, 0}), 0.0);
    EXPECT_LT(acutAngle(o, ads_point{2, 1 - 1e-300, 0}), 2 * M_PI);
    EXPECT_DOUBLE_EQ(acutDistance(o, ads_point{4, 5, 0}), 5.0);
}

}  // namespace
