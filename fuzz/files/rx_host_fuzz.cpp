// The host's reading of acad.rx: any bytes give module paths that are not
// empty and hold no line end or trailing blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "achost/load_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : host::loadListEntries(text)) {
        if (entry.empty() || entry.find('\n') != std::string::npos) std::abort();
        const char last = entry.back();
        if (last == '\r' || last == ' ' || last == '\t') std::abort();
    }
    return 0;
}
