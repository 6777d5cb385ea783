// The shared dialog behaviour, on a small dialog built on it and run through its modal loop.
#include "common/templatedialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <functional>
#include <map>
#include <string>

#include "common/texts.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/scripteddialogs.h"

namespace {

// A key it does not hold comes back as "?" followed by the key, so a missing text is visible in a
// failing check.
class FakeTexts : public common::Texts {
public:
    std::string GetLangText(std::string_view key) const override {
        const auto it = texts.find(std::string(key));
        return it != texts.end() ? it->second : "?" + std::string(key);
    }
    const common::NameTables& names() const override { return names_; }
    common::NameTables names_;
    std::map<std::string, std::string> texts{{"T_OK", "Fine"}, {"T_HEAD", "Heading"}, {"T_BODY", "Body"}};
};

// A two-button dialog named "sample". Its constructor builds the buttons as children of the
// template and wires them, so closing codes, the default button and the font can be observed.
class Sample : public common::TemplateDialog {
public:
    Sample(const common::Texts& texts, bool escapeConfirms)
        : TemplateDialog(texts, "sample"), escapeConfirms_(escapeConfirms) {
        cb_ok = control<QPushButton>(this, "cb_ok", QRect(10, 10, 60, 20));
        cb_cancel = control<QPushButton>(this, "cb_cancel", QRect(80, 10, 60, 20));
        cb_ok->setText(langText("T_OK"));
        // The cases show that a confirm button closes the dialog with code 1, both when clicked
        // and on Enter, and the dialog test checks that the button becomes the default.
        wireConfirm(cb_ok);
        // A click on cb_cancel runs OnCancel, which counts the call and ends the dialog with code
        // 7.
        wireCancel(cb_cancel, &Sample::OnCancel);
    }
    int Create(QWidget* owner) { return runModal(owner); }
    void OnCancel() {
        ++cancels;
        done(7);
    }
    using TemplateDialog::showMessage;

    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;
    int cancels = 0;

protected:
    // With escapeConfirms_ set, Esc accepts (code 1). Otherwise the template's handling applies,
    // which the cases show closes with code 0.
    void OnEscape() override {
        if (escapeConfirms_)
            accept();
        else
            TemplateDialog::OnEscape();
    }

private:
    bool escapeConfirms_;
};

// The key press is delivered synchronously through sendEvent, so its effect is in place when key
// returns.
void key(QWidget& w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

TEST(TemplateDialog, EachWayOfClosingGivesItsCode) {
    struct Case {
        const char* name;
        bool escapeConfirms;
        std::function<void(Sample&)> action;
        int code;
        int cancels;
    };
    const Case cases[] = {
        {"confirm button", false, [](Sample& d) { d.cb_ok->click(); }, 1, 0},
        {"Enter presses the confirm button", false, [](Sample& d) { key(d, Qt::Key_Return); }, 1, 0},
        {"cancel button runs its handler", false, [](Sample& d) { d.cb_cancel->click(); }, 7, 1},
        {"Esc closes as the close box", false, [](Sample& d) { key(d, Qt::Key_Escape); }, 0, 0},
        {"Esc with a meaning of its own", true, [](Sample& d) { key(d, Qt::Key_Escape); }, 1, 0},
        {"F1 leaves the dialog open", false,
         [](Sample& d) {
             // F1 must not close the dialog. The click afterwards ends the modal loop so that
             // Create returns 1.
             key(d, Qt::Key_F1);
             EXPECT_TRUE(d.isVisible());
             d.cb_ok->click();
         },
         1, 0},
    };
    FakeTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample dialog(texts, c.escapeConfirms);
        testsupport::ModalScript script;
        // The script runs the action on the dialog named "sample" once its modal loop is running.
        // The cast holds because that dialog is the Sample built above.
        script.expect("sample", [&](QDialog& d) { c.action(static_cast<Sample&>(d)); });
        EXPECT_EQ(dialog.Create(nullptr), c.code);
        EXPECT_EQ(dialog.cancels, c.cancels);
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    }
}

TEST(TemplateDialog, TextsFontAndPlaceComeFromWhatItIsHanded) {
    FakeTexts texts;
    Sample dialog(texts, false);
    EXPECT_EQ(dialog.cb_ok->text(), QStringLiteral("Fine"));
    EXPECT_TRUE(dialog.cb_ok->isDefault());
    // Point size 8 is not set on the button, so it must come from the template's font.
    EXPECT_EQ(dialog.cb_ok->font().pointSize(), 8) << "the controls inherit the template font";
    // texts() is checked to be the very object the dialog was handed.
    EXPECT_EQ(&dialog.texts(), &texts);

    QMainWindow owner;
    owner.setGeometry(100, 120, 600, 400);
    dialog.resize(200, 100);
    testsupport::ModalScript script;
    script.expect("sample", [&](QDialog& d) {
        // move() places the window with its frame; the frame's width is the platform's.
        EXPECT_EQ(d.pos() + d.rect().center(), owner.geometry().center()) << "centred over its owner";
        d.accept();
    });
    EXPECT_EQ(dialog.Create(&owner), 1);
}

TEST(TemplateDialog, MessagesCarryTheirKeysAndTexts) {
    FakeTexts texts;
    Sample dialog(texts, false);
    testsupport::ScriptedDialogs dialogs;
    dialogs.expectMessage("T_BODY", platform::MessageAnswer::Ok);
    // showMessage resolves both keys through FakeTexts, giving "Heading" and "Body", and returns
    // the scripted answer.
    EXPECT_EQ(dialog.showMessage("T_HEAD", "T_BODY", platform::MessageIcon::Stop),
              platform::MessageAnswer::Ok);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const platform::MessageRequest& m = dialogs.messages()[0];
    EXPECT_EQ(m.titleKey, "T_HEAD");
    EXPECT_EQ(m.title, "Heading");
    EXPECT_EQ(m.text, "Body");
    EXPECT_EQ(m.icon, platform::MessageIcon::Stop);
}

}  // namespace
