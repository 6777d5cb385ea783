#include "tools/logic/newlogboptions.h"

namespace tools {

NewLogbookChoice newLogbookChoice(int options) {
    NewLogbookChoice c;
    if (options & NEWLOGB_OPEN_ONLY) c.openOnly = true;
    if (options & NEWLOGB_MAKE_DEFAULT) {
        c.makeDefault = true;
        c.openOnly = false;
    }
    c.clearList = (options & NEWLOGB_CLEAR_LIST) != 0;
    return c;
}

int newLogbookOptions(bool openOnlyChecked, bool clearListChecked) {
    return (openOnlyChecked ? NEWLOGB_OPEN_ONLY : NEWLOGB_MAKE_DEFAULT) |
           (clearListChecked ? NEWLOGB_CLEAR_LIST : 0);
}

}  // namespace tools
