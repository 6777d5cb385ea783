// The RTF reader of the file previews on arbitrary text.
#include <cstdint>
#include <string>
#include <string_view>

#include "pages/logic/rtfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)pages::ReadRtf(text);
    // Most inputs lack the signature; read them once more behind it.
    (void)pages::ReadRtf(std::string("{\\rtf1 ") + std::string(text));
    return 0;
}
