// The tee lookups against any file content. The first two bytes pick the two
// bores, the rest is written as tee.txt. LookupTee either succeeds silently
// with two non-zero values or fails with one message and zeros.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "teefile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto& bores = kelda::fuzz::Bores();
    const std::string& first = bores[data[0] % bores.size()];
    const std::string& second = bores[data[1] % bores.size()];
    auto& scratch = kelda::fuzz::Scratch();
    scratch.Write("tee.txt", data + 2, size - 2);

    int shown = 0;
    const kelda::MessageFn show = [&](const std::string& message) {
        kelda::fuzz::Require(!message.empty());
        ++shown;
    };
    const int a = std::atoi(first.c_str());
    const int b = std::atoi(second.c_str());
    const kelda::TeeValues tee = kelda::LookupTee(scratch.Folder(), a, b, show);
    if (tee.ok) {
        kelda::fuzz::Require(shown == 0 && tee.run != 0 && tee.branch != 0);
    } else {
        kelda::fuzz::Require(shown == 1 && tee.run == 0 && tee.branch == 0);
    }

    shown = 0;
    const double branch = kelda::LookupTeeBranch(scratch.Folder(), a, second, show);
    kelda::fuzz::Require(shown <= 1);
    if (shown == 1) kelda::fuzz::Require(branch == 0);
    if (tee.ok) kelda::fuzz::Require(branch == tee.branch);
    return 0;
}
