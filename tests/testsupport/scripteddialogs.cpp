/*
 * Answers dialog questions from one queue per kind that the test fills beforehand, taking from the
 * front, and logs each question before it takes an answer. The constructor installs the service,
 * and the destructor removes it and then fails on boxes a wait still holds and on answers left
 * over, unless allowUnused gave a reason. A question whose queue is empty fails the test but still
 * returns, with the box's default answer or a cancel, so the code under test goes on.
 */
#include "scripteddialogs.h"

#include <gtest/gtest.h>

#include <utility>

#include "scriptedanswers.h"

namespace testsupport {

namespace {

// Takes the front of queue; on an empty queue the test fails and fallback is returned, which every
// caller here sets to a cancel.
template <class T>
T takeOr(std::deque<T>& queue, const std::string& what, T fallback) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return fallback;
    }
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

ScriptedDialogs::ScriptedDialogs() {
    platform::setDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    const std::size_t neverShown = platform::messagesHeld();
    platform::setDialogService(nullptr);
    EXPECT_EQ(neverShown, 0U) << "a box a wait held back was never shown: the test ended inside the wait";
    expectEveryAnswerUsed(unused(), unusedAllowedBecause_);
}

std::vector<std::string> ScriptedDialogs::unused() const {
    std::vector<std::string> left;
    for (const Expected& e : expected_) left.push_back("message " + e.textKey);
    for (const auto& f : files_) left.push_back("file " + f.value_or("(cancelled)"));
    for (const auto& f : folders_) left.push_back("folder " + f.value_or("(cancelled)"));
    // A colour answer has no text, so only its kind is listed, once for each colour left.
    for (std::size_t i = 0; i < colours_.size(); ++i) left.push_back("colour");
    for (const auto& f : fonts_) left.push_back("font " + f.value_or("(cancelled)"));
    // A duringNextMessage action that never ran counts as an unused answer too.
    if (during_) left.push_back("an action during the next message box");
    return left;
}

void ScriptedDialogs::expectMessage(std::string textKey, platform::MessageAnswer answer) {
    expected_.push_back({std::move(textKey), answer});
}

bool ScriptedDialogs::done() const {
    return unused().empty();
}

platform::MessageAnswer ScriptedDialogs::showMessage(const platform::MessageRequest& request) {
    log_.push_back("message:" + request.textKey);
    messages_.push_back(request);
    // std::exchange clears during_ before the action runs, so an action that opens another box
    // does not run itself again.
    if (during_) std::exchange(during_, nullptr)();
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected message box " << request.textKey << ": " << request.text;
        return request.defaultAnswer;
    }
    const Expected next = expected_.front();
    expected_.pop_front();
    // A wrong key fails the test, but the scripted answer is still returned and popped, so the
    // answers after it keep their order.
    EXPECT_EQ(request.textKey, next.textKey) << request.text;
    return next.answer;
}

void ScriptedDialogs::questionInsideWait(const platform::MessageRequest& request) {
    ADD_FAILURE() << "a question asked inside a wait: " << request.textKey << ": " << request.text;
}

std::optional<std::string> ScriptedDialogs::chooseFile(const platform::FileRequest& request) {
    log_.push_back("file:" + request.title);
    fileRequests_.push_back(request);
    return takeOr(files_, "file dialog " + request.title, std::optional<std::string>{});
}

std::optional<std::string> ScriptedDialogs::chooseFolder(const std::string& title, const std::string&) {
    log_.push_back("folder:" + title);
    return takeOr(folders_, "folder dialog " + title, std::optional<std::string>{});
}

std::optional<platform::RgbColour> ScriptedDialogs::chooseColour(const platform::RgbColour&,
                                                                 const std::string& title) {
    log_.push_back("colour:" + title);
    return takeOr(colours_, "colour dialog", std::optional<platform::RgbColour>{});
}

std::optional<std::string> ScriptedDialogs::chooseFont(const std::string& initial) {
    log_.push_back("font:" + initial);
    return takeOr(fonts_, "font dialog", std::optional<std::string>{});
}

}  // namespace testsupport
