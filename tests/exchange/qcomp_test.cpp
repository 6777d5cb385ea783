#include "exchange/qcomp.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

#include "common/langstore.h"
#include "common/wutils.h"
#include "testsupport/modaldialogs.h"

namespace {

class QcompDialog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
    }

    // The answer the dialog gives when action is done to it.
    int ask(const std::function<void(qcomp&)>& action) {
        testsupport::ModalScript script;
        script.expect("qcomp", [&](QDialog& d) { action(static_cast<qcomp&>(d)); });
        return form.Create(nullptr);
    }

    static void key(QWidget& w, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }

    common::LangStore store;
    common::WUtils utils;
    qcomp form{utils};
};

TEST_F(QcompDialog, EachWayOfClosingGivesItsAnswer) {
    struct Case {
        const char* name;
        std::function<void(qcomp&)> action;
        int answer;
    };
    const Case cases[] = {
        {"confirmed untouched", [](qcomp& d) { d.cb_1->click(); }, 0},
        {"Enter", [](qcomp& d) { key(d, Qt::Key_Return); }, 0},
        {"borrowed",
         [](qcomp& d) {
             d.optb_2->click();
             d.cb_1->click();
         },
         2},
        {"old",
         [](qcomp& d) {
             d.optb_3->click();
             d.cb_1->click();
         },
         1},
        {"new again",
         [](qcomp& d) {
             d.optb_3->click();
             d.optb_1->click();
             d.cb_1->click();
         },
         0},
        {"abandoned",
         [](qcomp& d) {
             d.optb_2->click();
             d.cb_quit->click();
         },
         4},
        {"Esc", [](qcomp& d) { key(d, Qt::Key_Escape); }, 4},
        {"closed by the window manager", [](qcomp& d) { d.close(); }, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(ask(c.action), c.answer) << c.name;
}

TEST_F(QcompDialog, EveryOpeningStartsWithTheNewComputerAndRealTexts) {
    EXPECT_EQ(ask([](qcomp& d) {
                  d.optb_3->click();
                  d.cb_1->click();
              }),
              1);
    bool firstChecked = false;
    EXPECT_EQ(ask([&](qcomp& d) {
                  firstChecked = d.optb_1->isChecked();
                  d.cb_1->click();
              }),
              0);
    EXPECT_TRUE(firstChecked);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Another dive computer"));
    EXPECT_TRUE(form.cb_1->isDefault());
    for (const QString& text :
         {form.label_1->text(), form.label_2->text(), form.groupb_1->title(), form.optb_1->text(),
          form.optb_2->text(), form.optb_3->text(), form.cb_quit->text(), form.cb_1->text()}) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.startsWith(QLatin1Char('?'))) << text.toStdString();
    }
    EXPECT_EQ(form.size(), QSize(309 * 6 / 4, 130 * 13 / 8));
    for (QWidget* w : std::initializer_list<QWidget*>{form.pictb_1, form.label_1, form.label_2, form.groupb_1,
                                                      form.cb_quit, form.cb_1}) {
        EXPECT_TRUE(form.rect().contains(w->geometry())) << w->objectName().toStdString();
    }
}

TEST_F(QcompDialog, QuittingAbandonsAndClosesRejected) {
    testsupport::ModalScript script;
    script.expect("qcomp", [](QDialog& d) { static_cast<qcomp&>(d).cb_quit->click(); });
    EXPECT_EQ(form.Create(nullptr), exchange::MATCH_ABANDON);
    EXPECT_EQ(form.result(), 0);
}

}  // namespace
