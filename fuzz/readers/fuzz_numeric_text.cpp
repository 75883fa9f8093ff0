// IsNumericText against any bytes: an accepted token is a plain decimal of at
// most 7 characters that converts completely to a value of at least 0.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dimfile.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view token(reinterpret_cast<const char*>(data), size);
    if (!kelda::IsNumericText(token)) return 0;

    kelda::fuzz::Require(size >= 1 && size <= 7);
    kelda::fuzz::Require(token.find_first_not_of("0123456789.") == std::string_view::npos);
    double value = -1;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    kelda::fuzz::Require(ec == std::errc() && end == token.data() + token.size());
    kelda::fuzz::Require(value >= 0 && value < 1e7);
    return 0;
}
