// The join options dialog offscreen: the preset on the boxes, clicks written at once, every way
// of closing keeping them, and a showing without options.
#include "tools/joind.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "common/langstore.h"
#include "common/wutils.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/shots.h"
#include "tools/logic/joindives.h"

namespace {

class JoinOptionsDialog : public testing::Test {
protected:
    void SetUp() override {
        // ASSERT stops the test at once when English.LNG cannot be loaded, because the window
        // title and box texts checked later all come from this store.
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        // utils keeps a pointer to store, and store is declared first, so it is built before utils
        // and destroyed after it.
        utils.Init(&store);
    }

    // Hands the options to the dialog before opening it. The script then runs action while the
    // dialog named "joind" is shown, and action is expected to close it so that Create can return.
    void show(tools::JoinOptions* options, const std::function<void(joind&)>& action) {
        form.SetOptions(options);
        testsupport::ModalScript script;
        // Capturing action by reference works because both action and script live until Create has
        // returned.
        script.expect("joind", [&](QDialog& d) { action(static_cast<joind&>(d)); });
        EXPECT_TRUE(form.Create(nullptr));
    }

    // Sends only a key press, synchronously and straight to the widget, with no matching release.
    static void key(QWidget& w, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    // The boxes come in a fixed order: maxdepth, watertemp, altitude, alltime, bottomtime,
    // termclima. The expected vectors follow this order.
    static std::vector<bool> boxes(const joind& d) {
        return {d.checkbox_maxdepth->isChecked(),   d.checkbox_watertemp->isChecked(),
                d.checkbox_altitude->isChecked(),   d.checkbox_alltime->isChecked(),
                d.checkbox_bottomtime->isChecked(), d.checkbox_termclima->isChecked()};
    }

    common::LangStore store;
    common::WUtils utils;
    joind form{utils};
};

TEST_F(JoinOptionsDialog, ShowsThePresetAndItsTexts) {
    tools::JoinOptions options;
    show(&options, [](joind& d) {
        EXPECT_EQ(boxes(d), (std::vector<bool>{true, true, false, true, true, false}));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Joining dives"));
        EXPECT_EQ(d.checkbox_termclima->text(), QStringLiteral("the thermoclines"));
        EXPECT_TRUE(d.label_1->font().bold());
        EXPECT_TRUE(d.cb_OK->isDefault());
        testsupport::photograph(d, "joind.png");
        d.cb_OK->click();
    });
    // OK gives result 1, and with no box clicked the options keep the preset bits 0x1B.
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(tools::joinOptionBits(options), 0x1Bu);
}

TEST_F(JoinOptionsDialog, ClicksGoIntoTheOptionsAtOnceWhicheverWayItCloses) {
    struct Case {
        const char* what;
        std::function<void(joind&)> close;
    };
    const Case cases[] = {
        {"button", [](joind& d) { d.cb_OK->click(); }},
        {"Enter", [](joind& d) { key(d, Qt::Key_Return); }},
        {"Escape", [](joind& d) { key(d, Qt::Key_Escape); }},
        {"close box", [](joind& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        tools::JoinOptions options;
        show(&options, [&](joind& d) {
            // The option is already set before the dialog closes, which shows that each click is
            // written at once and not only on OK.
            d.checkbox_altitude->click();
            EXPECT_TRUE(options.altitude) << c.what;
            d.checkbox_maxdepth->click();
            // Clicking termclima twice leaves it as it was, so the expected bits change only for
            // maxdepth and altitude.
            d.checkbox_termclima->click();
            d.checkbox_termclima->click();
            c.close(d);
        });
        // Escape and the close box also give result 1, and they keep the clicks just as OK and
        // Enter do.
        EXPECT_EQ(form.result(), 1) << c.what;
        // 0x1E is the preset 0x1B with 0x01 cleared and 0x04 set, one change for each of the two
        // boxes clicked once.
        EXPECT_EQ(tools::joinOptionBits(options), 0x1Eu) << c.what;  // maxDepth off, altitude on
    }
}

TEST_F(JoinOptionsDialog, WithoutOptionsTheBoxesStayClearAndClicksChangeNothing) {
    tools::JoinOptions options;
    // The first showing gives the form a real options object. The second showing, with nullptr,
    // checks that the form no longer writes into that object.
    show(&options, [](joind& d) { d.cb_OK->click(); });
    show(nullptr, [](joind& d) {
        // Without options every box is clear, and no text is set at all, not even the window
        // title.
        EXPECT_EQ(boxes(d), std::vector<bool>(6, false));
        EXPECT_TRUE(d.windowTitle().isEmpty());
        EXPECT_TRUE(d.checkbox_maxdepth->text().isEmpty());
        d.checkbox_bottomtime->click();
        d.cb_OK->click();
    });
    // The options still hold the preset, so the bottomtime click during the nullptr showing
    // reached nothing.
    EXPECT_EQ(tools::joinOptionBits(options), 0x1Bu);
}

}  // namespace
