#include "testsupport/forkedchild.h"

#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> forkedChildEnding{false};

}  // namespace

// Asked by LeakSanitizer before its check at exit; without the sanitizer nothing calls it.
extern "C" int __lsan_is_turned_off() {
    return forkedChildEnding ? 1 : 0;
}

namespace testsupport {

void endingForkedChild() {
    forkedChildEnding = true;
}

void exitForkedChild(int status) {
    endingForkedChild();
    std::exit(status);
}

}  // namespace testsupport
