// Drives the modal dialogs a test opens: each expected dialog (by object name) gets its action,
// which must close it. An unexpected dialog fails the test and is closed, and a dialog that never
// opens fails it when the script goes, so no test waits on a window nobody answers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ModalScript {
public:
    using Action = std::function<void(QDialog& dialog)>;

    ModalScript() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    // A script of one dialog.
    ModalScript(std::string objectName, Action action) : ModalScript() {
        expect(std::move(objectName), std::move(action));
    }
    ~ModalScript() { EXPECT_TRUE(expected_.empty()) << expected_.size() << " expected dialogs never opened"; }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void expect(std::string objectName, Action action) {
        expected_.push_back({std::move(objectName), std::move(action)});
    }
    int handled() const { return handled_; }
    // A dialog of this name stays open while the test drives it otherwise (the plug-in's
    // download dialog); the script answers only the boxes it opens.
    void tolerate(std::string objectName) { tolerated_.push_back(std::move(objectName)); }

private:
    struct Expected {
        std::string name;
        Action action;
    };

    void tick() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        const std::string name = dialog->objectName().toStdString();
        if (std::find(tolerated_.begin(), tolerated_.end(), name) != tolerated_.end()) return;
        if (expected_.empty() || expected_.front().name != name) {
            ADD_FAILURE() << "unexpected modal dialog " << name;
            dialog->done(QDialog::Rejected);
            return;
        }
        const Action action = std::move(expected_.front().action);
        expected_.pop_front();
        ++handled_;
        action(*dialog);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the action left " << name << " open";
            dialog->done(QDialog::Rejected);
        }
    }

    QTimer timer_;
    std::deque<Expected> expected_;
    std::vector<std::string> tolerated_;
    int handled_ = 0;
};

}  // namespace testsupport
