// The check that a printed PDF came out whole, from arbitrary bytes: it must never read past the
// bytes, and a file it finds whole is no longer whole once its end mark is cut off.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/wholepdf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!common::isWholePdf(bytes)) return 0;
    const std::size_t end = bytes.rfind("%%EOF");
    if (end == std::string_view::npos || common::isWholePdf(bytes.substr(0, end))) std::abort();
    return 0;
}
