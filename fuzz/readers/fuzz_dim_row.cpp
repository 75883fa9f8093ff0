// The dimension-file readers against any file content. The first byte picks
// the bore asked for, the rest is written as the file. Each read shows exactly
// one message when it fails and none when it succeeds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dimfile.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& bores = kelda::fuzz::Bores();
    const std::string& bore = bores[data[0] % bores.size()];
    auto& scratch = kelda::fuzz::Scratch();
    scratch.Write("150lb.txt", data + 1, size - 1);

    for (const bool nozzle : {false, true}) {
        int shown = 0;
        const kelda::MessageFn show = [&](const std::string& message) {
            kelda::fuzz::Require(!message.empty());
            ++shown;
        };
        kelda::DimValues dest{};
        dest.fill(-1);
        const bool ok = nozzle
                            ? kelda::ReadNozzleDimRow(scratch.Folder(), "150LB", bore, dest, show)
                            : kelda::ReadDimRow(scratch.Folder(), "150LB", bore, dest, show);
        kelda::fuzz::Require(shown == (ok ? 0 : 1));
        if (ok) {
            for (std::size_t i = 0; i < 16; ++i) kelda::fuzz::Require(dest[i] >= 0);
            if (!nozzle) kelda::fuzz::Require(dest[0] <= dest[1] && 2 * dest[6] <= dest[14]);
        }
    }
    return 0;
}
