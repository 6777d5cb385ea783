// A small disk of its own for one test: a tmpfs mounted on a fresh folder (root only, or the root of
// a user namespace, where the test stage runs such tests for a user; mounted() says whether it is
// there) that can be filled until a chosen room is left, to see what a full disk does to a write.
// Unmounted, with everything on it, when the object goes. A test that cannot have it skips with a
// reason that ends "needs root", so that the test stage knows it.
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <string>

#include "testsupport/tempdir.h"

namespace testsupport {

class SmallTmpfs {
public:
    explicit SmallTmpfs(unsigned long kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

    unsigned long long freeBytes() const {
        struct statvfs info {};
        if (::statvfs(dir_.path().c_str(), &info) != 0) return 0;
        return static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    }
    // Fills the disk with a file named name until only room bytes are left (whole pages).
    bool leaveRoom(unsigned long long room, const std::string& name = "filler") const {
        const unsigned long long free = freeBytes();
        if (free < room) return false;
        writeFile(file(name), std::string(static_cast<std::size_t>(free - room), 'f'));
        return freeBytes() == room;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace testsupport
