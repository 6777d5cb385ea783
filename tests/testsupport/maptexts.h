// Language texts from a map that a test fills: a key it lacks reads "?" + key, as a language file
// without the key does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace testsupport {

class MapTexts : public common::Texts {
public:
    std::map<std::string, std::string, std::less<>> texts;
    std::string GetLangText(std::string_view key) const override {
        const auto it = texts.find(key);
        return it == texts.end() ? "?" + std::string(key) : it->second;
    }
    const common::NameTables& names() const override { return names_; }
    common::NameTables names_;
};

}  // namespace testsupport
