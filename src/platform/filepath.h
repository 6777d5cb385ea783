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

}  // namespace platform
