#include "platform/trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/readfile.h"

namespace platform {
namespace {

// Creates path as a new file (never over an existing one) holding bytes.
bool writeNew(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes path and every folder above it that is missing: the trash's own folders private to the
// user (0700, as the freedesktop.org trash layout asks), the ones above it (~/.local/share on a fresh
// account) as the user's umask gives them.
bool makeFolders(const std::string& path, mode_t mode) {
    if (path.empty() || isFolder(path)) return !path.empty();
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), 0777)) return false;
    return ::mkdir(path.c_str(), mode) == 0 || isFolder(path);
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return std::string(buffer) + "/" + path;
}

// The trash info file gives the original path percent-encoded as a URL path.
std::string urlPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string homeTrashDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/Trash";
    return {};
}

bool copyToTrash(const std::string& path, const std::string& trashDir) {
    if (trashDir.empty()) return false;
    std::string bytes;
    if (!readWholeFile(path, anySize, bytes)) return false;
    const std::string files = trashDir + "/files";
    const std::string info = trashDir + "/info";
    if (!makeFolders(trashDir, 0700) || !makeFolders(files, 0700) || !makeFolders(info, 0700)) return false;

    const std::string full = absolutePath(path);
    const std::size_t slash = full.find_last_of('/');
    const std::string name = full.substr(slash + 1);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string record = "[Trash Info]\nPath=" + urlPath(full) + "\nDeletionDate=" + date + "\n";

    // The info file is created first and exclusively: it reserves the name.
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoPath = info + "/" + candidate + ".trashinfo";
        if (!writeNew(infoPath, record)) continue;
        if (writeNew(files + "/" + candidate, bytes)) return true;
        std::remove(infoPath.c_str());  // a stray file of that name without its record: try the next name
    }
    return false;
}

}  // namespace platform
