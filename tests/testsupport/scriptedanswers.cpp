/*
 * Turns the scripted answers left over when a scripted service goes into one test failure that
 * names them all.
 */
#include "scriptedanswers.h"

#include <gtest/gtest.h>

namespace testsupport {

void expectEveryAnswerUsed(const std::vector<std::string>& left, const std::string& unusedAllowedBecause) {
    // A given reason, or nothing left over, passes silently.
    if (!unusedAllowedBecause.empty() || left.empty()) return;
    std::string list;
    for (const std::string& answer : left) list += (list.empty() ? "" : ", ") + answer;
    ADD_FAILURE() << left.size() << " scripted answers no dialog asked for: " << list;
}

}  // namespace testsupport
