#include "tools/logic/treeviewtypes.h"

#include "platform/cnumber.h"

namespace tools {
namespace {

constexpr std::string_view radioPrefix = "optb_";
constexpr std::size_t maxDigits = 4;

}  // namespace

std::int32_t viewTypeOfRadio(std::string_view radioName) {
    if (radioName.size() <= radioPrefix.size()) return 0;
    return platform::parseAtoi(radioName.substr(radioPrefix.size(), maxDigits));
}

std::string radioOfViewType(std::int32_t viewType) {
    const std::int32_t shown = viewType >= 1 && viewType <= 4 ? viewType : 0;
    return std::string(radioPrefix) + static_cast<char>('0' + shown);
}

}  // namespace tools
