// The option word of the new-logbook dialog: how another logbook is opened.
#pragma once

namespace tools {

enum NewLogbookOptions : int {
    NEWLOGB_OPEN_ONLY = 1,     // this time only; the configured logbook opens at the next start
    NEWLOGB_MAKE_DEFAULT = 2,  // the chosen logbook becomes the configured one
    NEWLOGB_CLEAR_LIST = 4,    // empty the dive list before loading
};

// What the dialog's controls show for a word: of bits 1 and 2 the latter wins; neither checks no radio.
struct NewLogbookChoice {
    bool openOnly = false;
    bool makeDefault = false;
    bool clearList = false;
};

NewLogbookChoice newLogbookChoice(int options);

// The word the dialog writes: exactly one of 1 and 2 (an unchecked "this time only" counts as
// "make default"), plus 4 when the list is to be emptied.
int newLogbookOptions(bool openOnlyChecked, bool clearListChecked);

}  // namespace tools
