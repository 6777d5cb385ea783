// The parts of a file path, as the program's texts and file names use them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file name with its extension, without its folder.
std::string fileNameOf(std::string_view path);
// The folder with its trailing '/'; empty when the path names none.
std::string folderOf(std::string_view path);
// Whether the file name (not a folder above it) has an extension.
bool hasExtension(std::string_view path);
// The path without the extension of its file name.
std::string withoutExtension(std::string_view path);
// Whether both paths name one file: the same device and inode where both exist (names differing
// only in case are different files here); where neither exists yet, the same absolute path once
// "." and ".." are taken out; never when only one of them exists.
bool sameFile(std::string_view a, std::string_view b);

// What sameFile compares, for one path: device and inode of a file that exists, else its
// absolute path with "." and ".." taken out (the path itself where that cannot be had). Two paths
// name one file exactly when their keys are equal.
struct FileKey {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::string path;  // of a file that does not exist
    bool operator==(const FileKey&) const = default;
};
FileKey fileKeyOf(std::string_view path);

}  // namespace platform
