/*
 * Words why a file read was refused, in the language of the texts.
 */
#include "common/readrefusal.h"

#include <cerrno>
#include <cstring>

#include "common/checkedformat.h"
#include "common/texts.h"

namespace common {

std::string readRefusalReason(const Texts& texts, const platform::ReadResult& result, std::uint64_t limit) {
    switch (result.refusal) {
        case platform::ReadRefusal::NotAFile:
            return texts.GetLangText("READFILE_STR002");
        case platform::ReadRefusal::TooLarge:
            // The limit is passed to the format as a long.
            return formatText(texts.GetLangText("READFILE_STR003"), static_cast<long>(limit));
        case platform::ReadRefusal::None:
        case platform::ReadRefusal::CannotOpen:
        case platform::ReadRefusal::ReadFailed:
            break;
    }
    // None, open failures and read failures share the system's error text. An error of 0 is
    // reported as EIO.
    return formatText(texts.GetLangText("READFILE_STR001"),
                      std::strerror(result.error != 0 ? result.error : EIO));
}

}  // namespace common
