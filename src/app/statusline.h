// What the status line says while the program is at rest: the ready text, led by the modified
// mark while the logbook has unsaved changes, or a failure the user must see (held until the
// user's next command). It owns those texts; the window shows what it answers, and whoever sets
// them (the language switch, the logbook files, the start-up) is given it.
#pragma once

#include <string>

class StatusLine {
public:
    // The ready and modified-mark texts of the language now in force; a mark already shown
    // changes language with them.
    void setTexts(std::string idle, std::string modified) {
        idle_ = std::move(idle);
        modified_ = std::move(modified);
        if (!prefix_.empty()) prefix_ = modified_;
    }
    // The mark follows the logbook's modified flag; true when it changed.
    bool showModified(bool modified) {
        if (modified == markShown_) return false;
        markShown_ = modified;
        prefix_ = modified ? modified_ : std::string();
        return true;
    }
    // Shows text in place of the ready text until the user's next command.
    void hold(std::string text) { held_ = std::move(text); }
    void releaseHeld() { held_.clear(); }

    // What the status line says at rest.
    std::string idleText() const { return held_.empty() ? prefix_ + idle_ : held_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& readyText() const { return idle_; }

private:
    bool markShown_ = false;
    std::string prefix_;  // the modified mark while it is shown, else empty
    std::string idle_;
    std::string modified_;
    std::string held_;
};
