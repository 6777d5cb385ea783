// The language store: every text of the user's language file, looked up by key. The program state
// owns one store; the lookup (WUtils::GetLangText) borrows it. Entries keep file order and the
// first of two equal keys wins; the prefix index lets a lookup start at the first key of its group
// (MAINFORM_STR...) instead of the head of the list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class LangStore {
public:
    struct Entry {
        std::string key;   // trimmed of blanks, UTF-8
        std::string text;  // escapes replaced, UTF-8
    };

    struct IndexEntry {
        std::string prefix;
        std::size_t firstEntry = 0;  // position in entries()
    };

    enum class LoadResult {
        Loaded = 0,      // the store was replaced
        Unreadable = 1,  // the file exists but could not be read; the store is unchanged
        Missing = 2,     // no such file; the store is unchanged
        Empty = 3,       // the file holds no text at all; the store is unchanged
    };

    // A lookup gives up after this many comparisons, so a huge store cannot stall the window.
    static constexpr std::size_t maxLookupSteps = 50000;

    // Reads a language file (code page 1250 on disk) into out. The line rules are those of text-mode
    // reading (CR LF read as LF, Ctrl+Z ends the text), which the language files are written for.
    [[nodiscard]] static LoadResult load(const std::string& path, LangStore& out);

    // The group a key belongs to; empty when the key has none (see the .cpp for the rules).
    static std::string keyPrefix(std::string_view key);

    // Adds an entry at the end and indexes its prefix; key and text as they will be looked up.
    void append(std::string key, std::string text);
    void clear();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<IndexEntry>& index() const { return index_; }

    // The text of a key, compared without regard to case. "NoLangSet" when the store is empty,
    // "?" + key when the key is not found. *walkedLimit (when given) tells whether the search
    // was ended by maxLookupSteps; the caller decides whether to tell the user.
    std::string lookup(std::string_view key, bool* walkedLimit = nullptr) const;

    // What a key without a text shows: "?" + key.
    static std::string missingText(std::string_view key);

private:
    std::size_t startEntry(std::string_view key) const;

    std::vector<Entry> entries_;
    std::vector<IndexEntry> index_;
};

// The language file's base name: 1 "English", 2 "German", 3 "French", 4 "Spanish", 5 "Italiano",
// any other number "Czech".
std::string languageName(int languageNumber);

// programDir (ending in '/') + languageName + ".LNG". The files are often copied from file
// systems where names ignore case: when that exact name does not exist, a file in programDir whose
// name differs only in case is taken instead. Without either, the exact (missing) path is returned.
std::string languageFilePath(const std::string& programDir, int languageNumber);

}  // namespace common
