// What the exchanger and vessel tests share: the add-on's resources under a
// module handle of their own, and a few ways of looking at a run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resources.h"
#include "test_support.h"

namespace equipment_test {

class EquipmentDialog : public ::testing::Test {
protected:
    void SetUp() override {
        static int token;
        module_ = reinterpret_cast<HINSTANCE>(&token);
        AfxRegisterModuleResources(module_, &kelda::Resources());
        AfxSetResourceHandle(module_);
    }
    void TearDown() override { AfxUnregisterModuleResources(module_); }

    HINSTANCE module_ = nullptr;
};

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
