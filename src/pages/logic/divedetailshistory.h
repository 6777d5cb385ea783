// The history lists of the dive-details page (areas, sites, buddies): every text once, whatever its
// case, kept in alphabetical order without regard to case. The page's combo boxes mirror the list
// item for item; the list itself knows no window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pages::details {

// The text in lower case for comparing without regard to case: ASCII and the Latin letters of
// U+00C0..U+017F (every Czech and Slovak letter among them). Other characters stay as they are.
std::string foldCase(std::string_view text);

class HistoryList {
public:
    // Adds text unless it is empty or an item equals it without regard to case; the position it
    // was inserted at, or nothing when it was not added.
    std::optional<std::size_t> add(std::string_view text);
    bool contains(std::string_view text) const;

    std::size_t size() const { return items_.size(); }
    const std::string& at(std::size_t i) const { return items_[i].text; }

private:
    struct Item {
        std::string key;  // sort order: letters with accents next to their base letter
        std::string text;
    };
    std::size_t lowerBound(const std::string& key) const;

    std::vector<Item> items_;
};

}  // namespace pages::details
