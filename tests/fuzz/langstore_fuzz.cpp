// The language-file reader on arbitrary file contents. The reader only takes a path, so the bytes
// go through a temporary file; every key read is then looked up again and must be found.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/langstore.h"
#include "scratchfile.h"

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzsupport::ScratchCleanup cleanup;
    const std::string& path =
        fuzzsupport::writeScratch(std::string_view(reinterpret_cast<const char*>(data), size));

    common::LangStore store;
    // A file without a single text leaves the store as it was; any other file loads.
    const common::LangStore::LoadResult result = common::LangStore::load(path, store);
    if (result == common::LangStore::LoadResult::Empty) return 0;
    if (result != common::LangStore::LoadResult::Loaded) std::abort();
    (void)store.lookup("MAINFORM_STR001");
    // A store this small is walked whole, so every key it holds finds the text of the first entry
    // with that key (compared without regard to ASCII case).
    if (store.size() > common::LangStore::maxLookupSteps) return 0;
    const auto& entries = store.entries();
    for (const common::LangStore::Entry& entry : entries) {
        const auto first =
            std::find_if(entries.begin(), entries.end(), [&](const common::LangStore::Entry& e) {
                return std::equal(e.key.begin(), e.key.end(), entry.key.begin(), entry.key.end(),
                                  [](char a, char b) { return lower(a) == lower(b); });
            });
        if (store.lookup(entry.key) != first->text) std::abort();
    }
    return 0;
}
