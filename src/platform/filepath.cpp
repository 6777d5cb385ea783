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
    return std::string(path.substr(0, extensionDot(path)));
}

bool sameFile(std::string_view a, std::string_view b) {
    const std::string first(a);
    const std::string second(b);
    struct stat firstInfo {};
    struct stat secondInfo {};
    const bool firstExists = stat(first.c_str(), &firstInfo) == 0;
    const bool secondExists = stat(second.c_str(), &secondInfo) == 0;
    if (firstExists && secondExists) {
        return firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino;
    }
    if (firstExists || secondExists) return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path firstPath = fs::absolute(fs::path(first), error).lexically_normal();
    if (error) return first == second;
    const fs::path secondPath = fs::absolute(fs::path(second), error).lexically_normal();
    if (error) return first == second;
    return firstPath == secondPath;
}

}  // namespace platform
