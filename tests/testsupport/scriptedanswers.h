// The check the tests' scripted services (dialogs, print dialogs) make when they go: an answer
// scripted for a question that never came is a message, a print or a check that went missing.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Fails the running test, naming each answer of left ("message MAINFORM_STR130", "print a.pdf"),
// unless the test gave a reason why spare answers are fine (unusedAllowedBecause not empty).
void expectEveryAnswerUsed(const std::vector<std::string>& left, const std::string& unusedAllowedBecause);

}  // namespace testsupport
