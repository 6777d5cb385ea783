#include "settings/logic/aboutpage.h"

#include "common/checkedformat.h"
#include "settings/logic/divereport.h"

namespace settings {

std::string aboutVersionText(const common::Texts& texts, const VersionNumbers& numbers) {
    return common::formatText(texts.GetLangText("AUTOR_STR002"), numbers.programVersion) + " " +
           common::formatText(texts.GetLangText("AUTOR_STR001"), numbers.formatVersion, numbers.revision2,
                              numbers.revision3, numbers.revision4);
}

std::string aboutMailLink(const common::Texts& texts, std::string_view address) {
    return mailtoLink(address, texts.GetLangText("AUTOR_TEXT018"), texts.GetLangText("AUTOR_TEXT019"));
}

std::string aboutWebLink(std::string_view address) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view unsafe = "<>\"\\^`{|}";
    std::string link = "http://";
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || unsafe.find(c) != std::string_view::npos) {
            link += '%';
            link += hex[u >> 4];
            link += hex[u & 15];
        } else {
            link += c;
        }
    }
    return link;
}

}  // namespace settings
