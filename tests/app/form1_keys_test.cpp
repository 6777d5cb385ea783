// The command keys driven through the window system's road: key events handed to the window the
// way a platform hands them, so that the accelerators, the active window and the focused control
// decide what becomes of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <deque>
#include <string>
#include <vector>

#include "app/commandtable.h"
#include "app/form1.h"
#include "common/programstate.h"
#include "common/progres.h"
#include "common/requestcodes.h"
#include "pages/tabform1.h"
#include "testsupport/startedmainwindow.h"

namespace {

using Codes = std::deque<std::int32_t>;

struct Key {
    QKeyCombination combination;
    int code;
    std::string name;
};

std::vector<Key> commandKeys() {
    std::vector<Key> keys;
    for (const Command& c : mainCommands) {
        if (c.key) keys.push_back({QKeySequence(QString::fromLatin1(c.key))[0], c.code, c.key});
    }
    return keys;
}

void press(QWindow* window, const Key& key) {
    QTest::keyClick(window, key.combination.key(), key.combination.keyboardModifiers());
}

class CommandKeys : public testsupport::StartedMainWindow {
protected:
    void SetUp() override {
        fixClock();
        dialogs.expectMessage("MAINFORM_STR130", platform::MessageAnswer::No);  // the logbook association
        ASSERT_NO_FATAL_FAILURE(start("[MISC]\nLANGUAGE=1\nFIRSTTIME=0\n"));
        form->show();
        form->activateWindow();
        form->tv_1->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), form.get());
    }
};

TEST_F(CommandKeys, EachPressWhileARequestRunsPostsItsCodeOnce) {
    programState.dispatchBusy = true;  // a request is running
    const std::vector<Key> keys = commandKeys();
    ASSERT_EQ(keys.size(), 19u);
    for (const Key& key : keys) {
        int posted = 0;
        for (int i = 0; i < 20; ++i) {
            press(form->windowHandle(), key);
            if (programState.waitingRequests() == Codes{key.code}) ++posted;
            while (programState.takeRequest() != 0) {
            }
        }
        EXPECT_EQ(posted, 20) << key.name;
    }
    programState.dispatchBusy = false;
}

// The statistics dialog opens again and again from the request timer's tick; each time it is
// closed with Esc, a command key follows at once, while the dialog's request is still running: to
// the main window, whose activation the window system has not yet reported, and every other time
// to the dialog just closed, which the window system may still give the keyboard. Each press must
// post its code. The test runs the tick itself; the driver acts from inside the dialog's own loop
// as soon as the dialog is up, so no clock is waited on.
TEST_F(CommandKeys, AKeyPressedAsADialogClosesIsNotLost) {
    const std::vector<Key> keys = commandKeys();
    std::vector<std::string> lost;
    for (std::size_t round = 0; round < 2 * keys.size(); ++round) {
        const Key& key = keys[round % keys.size()];
        const bool toMainWindow = round % 2 == 0;
        bool closed = false;
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (closed || !dialog || dialog->objectName() != QLatin1String("statwin")) return;
            closed = true;
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible()) << "Esc closes the statistics";
            if (dialog->isVisible()) dialog->reject();
            EXPECT_TRUE(programState.dispatchBusy);
            press(toMainWindow ? form->windowHandle() : dialog->windowHandle(), key);
            if (programState.waitingRequests() != Codes{key.code})
                lost.push_back(key.name + (toMainWindow ? " to the main window" : " to the closed dialog"));
            while (programState.takeRequest() != 0) {
            }
        });
        driver.start();
        programState.postRequest(REQUEST_STATISTICS);
        form->DispatchRequest();  // the request timer's tick
        EXPECT_TRUE(closed) << "the statistics did not open in round " << round;
    }
    EXPECT_TRUE(lost.empty()) << lost.size()
                              << " presses lost, the first: " << (lost.empty() ? "" : lost.front());
}

// A save (F2) shows its wait window and closes it; the window that had the keyboard before takes
// its command keys back: Alt+X then ends the program and types nothing into the field with the
// cursor, as it does before any save.
TEST_F(CommandKeys, TheCommandKeysComeBackAfterTheSavesWaitWindow) {
    const Key save{QKeySequence(QStringLiteral("F2"))[0], REQUEST_SAVE_LOGBOOK, "F2"};
    const Key exit{QKeySequence(QStringLiteral("Alt+X"))[0], REQUEST_EXIT, "Alt+X"};
    addDive(1000000000);
    form->AddDiveToTree(&programState.dives.at(0), true, false);
    ASSERT_EQ(form->selectedDive(), &programState.dives.at(0));
    QComboBox* site = form->tabForm1->combo_place;
    ASSERT_TRUE(site->isEnabled());
    site->setFocus();
    site->setEditText(QStringLiteral("Um el Faroud"));
    QApplication::processEvents();
    for (const bool saveFirst : {false, true}) {
        SCOPED_TRACE(saveFirst ? "after a save" : "without a save");
        if (saveFirst) {
            press(form->windowHandle(), save);
            ASSERT_EQ(programState.waitingRequests(), Codes{REQUEST_SAVE_LOGBOOK});
            form->DispatchRequest();  // the request timer's tick: the save with its wait window
            EXPECT_FALSE(form->progressWindow->isVisible());
            EXPECT_FALSE(programState.logbookModified());
            QApplication::processEvents();
        }
        press(form->windowHandle(), exit);
        EXPECT_EQ(programState.waitingRequests(), Codes{REQUEST_EXIT});
        EXPECT_EQ(site->currentText().toStdString(), "Um el Faroud");
        while (programState.takeRequest() != 0) {
        }
    }
}

// A box (here the quit question answered No) takes the keyboard and, once closed, may leave no
// window active: a command key then does what it does while the window is active (Alt+X ends the
// program) and types nothing into the field with the cursor.
TEST_F(CommandKeys, TheCommandKeysComeBackAfterABoxCloses) {
    addDive(1000000000);
    form->AddDiveToTree(&programState.dives.at(0), true, false);
    QComboBox* site = form->tabForm1->combo_place;
    ASSERT_TRUE(site->isEnabled());
    site->setFocus();
    QApplication::processEvents();
    const auto outcome = [&](const Key& key) {
        site->setEditText(QStringLiteral("Um el Faroud"));
        site->lineEdit()->setCursorPosition(3);
        press(form->windowHandle(), key);
        const std::string said = site->currentText().toStdString() + " / " +
                                 std::to_string(programState.waitingRequests().size()) + " requests";
        while (programState.takeRequest() != 0) {
        }
        return said;
    };
    for (const Key& key : commandKeys()) {
        SCOPED_TRACE(key.name);
        form->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), form.get());
        const std::string active = outcome(key);
        {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Exit"), QStringLiteral("End the program?"),
                            QMessageBox::Yes | QMessageBox::No, form.get());
            box.show();
            box.activateWindow();
            QApplication::processEvents();
            box.done(QMessageBox::No);
            QApplication::processEvents();
        }
        QApplication::setActiveWindow(nullptr);  // as the window system may leave it
        EXPECT_EQ(outcome(key), active);
    }
    EXPECT_EQ(outcome(Key{QKeySequence(QStringLiteral("Alt+X"))[0], REQUEST_EXIT, "Alt+X"}),
              "Um el Faroud / 1 requests");
}

}  // namespace
