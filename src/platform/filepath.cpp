/*
 * Splits paths at their last '/', finds the extension of a file name, and decides whether two
 * paths name one file by reducing each to a FileKey.
 */
#include "platform/filepath.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// Position of the extension's dot, or npos.
std::size_t extensionDot(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder. "old.d/log" has no extension, while
    // "a/b.tar.gz" yields its last dot, so withoutExtension gives "a/b.tar".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string_view::npos;
    return dot;
}

}  // namespace

std::string fileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string folderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool hasExtension(std::string_view path) {
    return extensionDot(path) != std::string_view::npos;
}

std::string withoutExtension(std::string_view path) {
    // With no extension the dot is npos, and substr keeps the whole path.
    return std::string(path.substr(0, extensionDot(path)));
}

FileKey fileKeyOf(std::string_view path) {
    FileKey key;
    const std::string text(path);
    struct stat info {};
    if (stat(text.c_str(), &info) == 0) {
        key.exists = true;
        key.device = static_cast<unsigned long long>(info.st_dev);
        key.inode = static_cast<unsigned long long>(info.st_ino);
        return key;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // A relative path is made absolute against the current directory. Where that fails, the text
    // as given becomes the key.
    const fs::path absolute = fs::absolute(fs::path(text), error).lexically_normal();
    key.path = error ? text : absolute.string();
    return key;
}

bool sameFile(std::string_view a, std::string_view b) {
    const FileKey first = fileKeyOf(a);
    const FileKey second = fileKeyOf(b);
    return first == second;
}

}  // namespace platform
