// What the exchanger and vessel tests share: their dialog test, and a few
// ways of looking at a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon_resources.h"
#include "dialog_script.h"
#include "resources/resource.h"
#include "test_support.h"

namespace equipment_test {

using EquipmentDialog = testing_support::AddOnDialogTest;

/// Sizes A to E as typed into a dialog; null leaves a box as it is.
struct Sizes {
    const char* a;
    const char* b;
    const char* c;
    const char* d;
    const char* e;
};

/// Script lines typing the sizes into the edit boxes with the given ids.
inline std::string sizesScript(const Sizes& s, const int (&ids)[5]) {
    std::string out;
    const char* texts[] = {s.a, s.b, s.c, s.d, s.e};
    for (int i = 0; i < 5; ++i)
        if (texts[i]) out += ui::type(ids[i], texts[i]);
    return out;
}

inline std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

/// The journal lines that draw: LINE and arc commands.
inline std::vector<std::string> drawn(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const auto& line : journal)
        if (line.rfind("\"LINE\"", 0) == 0 || line.rfind("\"arc\"", 0) == 0) out.push_back(line);
    return out;
}

}  // namespace equipment_test
