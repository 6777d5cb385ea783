// The end of a test's forked child through exit(), as a module's exit() would end the program.
#pragma once

namespace testsupport {

// Ends the calling forked child with status through exit(). The child has only the thread that
// forked it: what the parent's other threads held at the fork (Qt's and glib's workers) has no
// thread left to reach it, so the leak check at the child's exit would report it as the child's.
// That check is off for the child; the parent's own check is untouched.
[[noreturn]] void exitForkedChild(int status);

// Turns that check off for a forked child that is to end by a road of its own (a module's exit()
// from a thread of its own, say), before it sets out on it.
void endingForkedChild();

}  // namespace testsupport
