// A dialog service for tests: it answers from a script, logs every question, and fails the test on
// a question the script did not expect, on a question asked inside a wait, and, when it goes, on
// an answer no dialog asked for (a message that went missing) or a box a wait still holds.
// Installed for its lifetime.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogservice.h"

namespace testsupport {

class ScriptedDialogs final : public platform::DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // The next message box must have this text key; it gets this answer.
    void expectMessage(std::string textKey, platform::MessageAnswer answer = platform::MessageAnswer::Ok);
    // The next file, folder, colour or font dialog gets this answer (nothing: cancelled).
    void answerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void answerFolder(std::optional<std::string> path) { folders_.push_back(std::move(path)); }
    void answerColour(std::optional<platform::RgbColour> c) { colours_.push_back(c); }
    void answerFont(std::optional<std::string> font) { fonts_.push_back(std::move(font)); }

    // Runs inside the next message box, before it is answered (what a user could do meanwhile).
    void duringNextMessage(std::function<void()> action) { during_ = std::move(action); }

    // Every question asked, as "message:<textKey>", "file:<title>" ...
    const std::vector<std::string>& log() const { return log_; }
    const std::vector<platform::MessageRequest>& messages() const { return messages_; }
    const std::vector<platform::FileRequest>& fileRequests() const { return fileRequests_; }
    // True when every scripted answer was used.
    bool done() const;
    // The answers left unused when this service goes pass, for the reason given (a test that
    // scripts answers a dialog may or may not ask for).
    void allowUnused(std::string reason) { unusedAllowedBecause_ = std::move(reason); }

    std::optional<std::string> chooseFile(const platform::FileRequest& request) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<platform::RgbColour> chooseColour(const platform::RgbColour& initial,
                                                    const std::string& title) override;
    std::optional<std::string> chooseFont(const std::string& initial) override;

protected:
    platform::MessageAnswer showMessage(const platform::MessageRequest& request) override;
    // Fails the test: the box would run its loop inside the wait.
    void questionInsideWait(const platform::MessageRequest& request) override;

private:
    // The answers no dialog has asked for yet, one text each ("message MAINFORM_STR130" ...).
    std::vector<std::string> unused() const;

    struct Expected {
        std::string textKey;
        platform::MessageAnswer answer;
    };
    std::deque<Expected> expected_;
    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<std::string>> folders_;
    std::deque<std::optional<platform::RgbColour>> colours_;
    std::deque<std::optional<std::string>> fonts_;
    std::function<void()> during_;
    std::vector<std::string> log_;
    std::vector<platform::MessageRequest> messages_;
    std::vector<platform::FileRequest> fileRequests_;
    std::string unusedAllowedBecause_;
};

}  // namespace testsupport
