#include "common/langstore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/codepage.h"
#include "platform/readfile.h"

namespace common {

namespace {

// Lines are read into a 1024-byte buffer; a longer line arrives as several lines.
constexpr std::size_t maxLineChars = 1023;
// Ctrl+Z ends a file's text in text mode; old DOS editors wrote one at the end.
constexpr char textModeEnd = '\x1A';

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The first "_"-separated part of a short key; a quoted stretch is one part without its quotes.
std::string firstPart(std::string_view key) {
    std::size_t i = key.find_first_not_of('_');
    if (i == std::string_view::npos) return {};
    std::string part;
    char quote = 0;
    for (; i < key.size(); ++i) {
        const char c = key[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                part += c;
            continue;
        }
        if (c == '_') break;
        if (c == '"' || c == '\'')
            quote = c;
        else
            part += c;
    }
    return part;
}

// The file's text as text mode reads it: CR LF read as LF, nothing after Ctrl+Z.
std::string textModeBytes(std::string_view raw) {
    raw = raw.substr(0, raw.find(textModeEnd));
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += raw[i];
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

std::string_view trimBlanks(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// One line as read (without its LF); lines without "=" or with nothing on one side are skipped.
void addLine(std::string_view line, LangStore& store) {
    line = line.substr(0, line.find('\0'));  // the C string ended there
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == line.size()) return;
    std::string text(line.substr(eq + 1));
    replaceAll(text, "\\n", "\r\n");
    replaceAll(text, "\\t", "     ");
    store.append(platform::cp1250ToUtf8(trimBlanks(line.substr(0, eq))), platform::cp1250ToUtf8(text));
}

LangStore parseLanguageFile(std::string_view raw) {
    const std::string bytes = textModeBytes(raw);
    LangStore store;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::string_view chunk = std::string_view(bytes).substr(pos, maxLineChars);
        const std::size_t lf = chunk.find('\n');
        pos += lf == std::string_view::npos ? chunk.size() : lf + 1;
        addLine(chunk.substr(0, lf), store);
    }
    return store;
}

}  // namespace

// A language file holds a few thousand texts; one beyond this is no language file.
constexpr std::uint64_t languageFileLimit = 16 * 1024 * 1024;

LangStore::LoadResult LangStore::load(const std::string& path, LangStore& out) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (error) return LoadResult::Unreadable;
    if (!exists) return LoadResult::Missing;
    std::string bytes;
    if (!platform::readWholeFile(path, languageFileLimit, bytes)) return LoadResult::Unreadable;
    // A file without a single text would leave every caption and message "?KEY".
    LangStore parsed = parseLanguageFile(bytes);
    if (parsed.empty()) return LoadResult::Empty;
    out = std::move(parsed);
    return LoadResult::Loaded;
}

// Keys are an area, a kind and three digits (MAINFORM_STR268), so dropping the digits gives the
// group. Keys too short for that fall back to their first "_"-separated part.
std::string LangStore::keyPrefix(std::string_view key) {
    if (key.size() >= 4) return std::string(key.substr(0, key.size() - 3));
    return firstPart(key);
}

void LangStore::append(std::string key, std::string text) {
    const std::string prefix = keyPrefix(key);
    const bool known = std::any_of(index_.begin(), index_.end(),
                                   [&](const IndexEntry& e) { return equalNoCase(e.prefix, prefix); });
    if (!prefix.empty() && !known) index_.push_back(IndexEntry{prefix, entries_.size()});
    entries_.push_back(Entry{std::move(key), std::move(text)});
}

void LangStore::clear() {
    entries_.clear();
    index_.clear();
}

std::size_t LangStore::startEntry(std::string_view key) const {
    const std::string prefix = keyPrefix(key);
    if (prefix.empty()) return 0;
    for (const IndexEntry& e : index_)
        if (equalNoCase(e.prefix, prefix)) return e.firstEntry;
    return 0;
}

std::string LangStore::lookup(std::string_view key, bool* walkedLimit) const {
    if (walkedLimit) *walkedLimit = false;
    if (entries_.empty()) return "NoLangSet";
    // The walk wraps around, so a key that sorts before its group's first entry is still found.
    const std::size_t start = startEntry(key);
    std::size_t i = start;
    for (std::size_t steps = 1;; ++steps) {
        if (equalNoCase(entries_[i].key, key)) return entries_[i].text;
        i = (i + 1) % entries_.size();
        if (steps >= maxLookupSteps) {
            if (walkedLimit) *walkedLimit = true;
            break;
        }
        if (i == start) break;
    }
    return missingText(key);
}

std::string LangStore::missingText(std::string_view key) {
    // Built by appending: GCC 12 at -O3 reports a false -Wrestrict overlap for "?" + std::string.
    std::string missing(1, '?');
    missing += key;
    return missing;
}

std::string languageName(int languageNumber) {
    switch (languageNumber) {
        case 1:
            return "English";
        case 2:
            return "German";
        case 3:
            return "French";
        case 4:
            return "Spanish";
        case 5:
            return "Italiano";
        default:
            return "Czech";
    }
}

std::string languageFilePath(const std::string& programDir, int languageNumber) {
    const std::string name = languageName(languageNumber) + ".LNG";
    const std::string exact = programDir + name;
    std::error_code error;
    if (std::filesystem::exists(exact, error) || error) return exact;
    // Several spellings may exist; the smallest name is taken so the choice does not depend on
    // the directory's order.
    std::string found;
    const std::filesystem::path dir =
        programDir.empty() ? std::filesystem::path(".") : std::filesystem::path(programDir);
    std::filesystem::directory_iterator it(dir, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (equalNoCase(candidate, name) && (found.empty() || candidate < found)) found = candidate;
    }
    return found.empty() ? exact : programDir + found;
}

}  // namespace common
