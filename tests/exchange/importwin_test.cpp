/*
 * Tests for the import result dialog importwin. The fixture loads the English language file into
 * store, initialises utils with it, and keeps one form for the whole test. show() registers a
 * modal script that takes an optional screenshot and clicks cb_OK, then runs Create on a report.
 * Afterwards the tests read the labels and the list lv_1 that the dialog was left with. Several
 * tests call show() more than once on the same form, so every call must reset what the previous
 * report set.
 */
#include "exchange/importwin.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "common/langstore.h"
#include "common/wutils.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/shots.h"

namespace {

using exchange::ImportReject;
using exchange::ImportReport;

class ImportWindow : public testing::Test {
protected:
    void SetUp() override {
        // On failure the test stops here; every expected text below comes from this English file.
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        // Init runs after all members, form included, are constructed, and before any Create call
        // in the tests.
        utils.Init(&store);
    }

    // Opens the window on report and closes it with its button; the controls keep what they showed.
    void show(const ImportReport& report, bool appendRows, bool hideNotNewer,
              const char* screenshot = nullptr) {
        testsupport::ModalScript script;
        // This is registered before Create because Create only returns once this callback's click
        // has closed the dialog.
        script.expect("importwin", [screenshot](QDialog& d) {
            testsupport::photograph(d, screenshot);
            static_cast<importwin&>(d).cb_OK->click();
        });
        form.Create(nullptr, report, appendRows, hideNotNewer);
        // 1 is QDialog::Accepted, and the Esc test below expects the same value.
        EXPECT_EQ(form.result(), 1);
    }
    // Collects column c of each top-level row in display order; it is empty when the list has no
    // rows.
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int i = 0; i < form.lv_1->topLevelItemCount(); ++i)
            out.push_back(form.lv_1->topLevelItem(i)->text(c).toStdString());
        return out;
    }

    common::LangStore store;
    common::WUtils utils;
    // This is declared after utils, so utils is already constructed when it is passed here.
    importwin form{utils};
};

TEST_F(ImportWindow, CountsTakeTheirEndings) {
    // The first three values feed label_celkem, label_prijato and label_odmitnuto; the singular
    // ending appears only for 1, while 0 and -1 take "dives".
    const ImportReport report{1, 3, 7, {}};
    show(report, true, false);
    EXPECT_EQ(form.label_celkem->text(), QStringLiteral("1 dive"));
    EXPECT_EQ(form.label_prijato->text(), QStringLiteral("3 dives"));
    EXPECT_EQ(form.label_odmitnuto->text(), QStringLiteral("7 dives"));
    EXPECT_TRUE(form.label_odmitnuto->alignment() & Qt::AlignRight);
    EXPECT_TRUE(form.label_3->isEnabled());
    // With an empty reject list the list stays disabled even though 7 dives were refused.
    EXPECT_FALSE(form.lv_1->isEnabled()) << "no list";
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dives loaded"));
    EXPECT_EQ(form.cb_OK->text(), QStringLiteral("Close"));
    EXPECT_EQ(form.lv_1->headerItem()->text(0), QStringLiteral("Date and time of the dive"));
    EXPECT_EQ(form.lv_1->columnWidth(0), 200);
    EXPECT_GE(form.lv_1->columnWidth(1), 150);
    // The first column is fixed at 200; the second must still fit within the viewport.
    EXPECT_LE(200 + form.lv_1->columnWidth(1), form.lv_1->viewport()->width()) << "both columns in view";
}

TEST_F(ImportWindow, NothingAddedDisablesTheRefusedCountAndAnEmptyList) {
    const ImportReport nothing{};
    show(nothing, false, true);
    for (const QLabel* l : {form.label_celkem, form.label_prijato, form.label_odmitnuto}) {
        EXPECT_EQ(l->text(), QStringLiteral("0 dives"));
    }
    // label_3 is enabled only when the refused count is non-zero; -1 counts as non-zero in the
    // last test.
    EXPECT_FALSE(form.label_3->isEnabled());
    EXPECT_FALSE(form.label_odmitnuto->isEnabled());
    EXPECT_TRUE(form.label_1->isEnabled());
    EXPECT_FALSE(form.lv_1->isEnabled());

    // Only dives that were not newer: the list is there, with its rows hidden.
    const ImportReport notNewer{0, 0, 0, {{1470751762, 4}, {1470751790, 4}}};
    show(notNewer, false, true);
    EXPECT_TRUE(form.lv_1->isEnabled());
    EXPECT_EQ(form.lv_1->topLevelItemCount(), 0);
    EXPECT_FALSE(form.label_3->isEnabled());

    // The window is reused: a later report with refusals enables everything again.
    const ImportReport refused{2, 1, 1, {{1470751762, 2}}};
    show(refused, false, true);
    EXPECT_TRUE(form.label_3->isEnabled());
    EXPECT_TRUE(form.label_odmitnuto->isEnabled());
    EXPECT_EQ(column(0), std::vector<std::string>{"09. srpna 2016 - 14:09"});
    EXPECT_EQ(column(1), std::vector<std::string>{"Overlaps a logged dive"});
}

TEST_F(ImportWindow, RowsKeepOrReverseTheOrderOfTheList) {
    // Reasons: 1 gives "Unknown reason", 2 "Overlaps a logged dive", 3 "No dive record", 4 "Not
    // after the latest dive".
    const std::vector<ImportReject> list{{1451639100, 2}, {1470751762, 1}, {1470751790, 3}, {1470000000, 4}};
    const ImportReport report{3, 3, 3, list};
    show(report, true, false, "importwin-rows.png");
    // With appendRows true and nothing hidden, all four rows keep the list order.
    EXPECT_EQ(column(1), (std::vector<std::string>{"Overlaps a logged dive", "Unknown reason",
                                                   "No dive record", "Not after the latest dive"}));
    // With appendRows false the order is reversed and the reason 4 row is dropped, leaving reasons
    // 3, 1, 2; the last row is therefore the first listed dive, 1451639100.
    show(report, false, true);
    EXPECT_EQ(column(1),
              (std::vector<std::string>{"No dive record", "Unknown reason", "Overlaps a logged dive"}));
    EXPECT_EQ(column(0).back(), "01. ledna 2016 -  9:05");
}

// A download from an image of 37 dives into a logbook with one newer dive typed by hand: three are
// read, and the 34 older ones, hidden from the list, are still counted.
TEST_F(ImportWindow, DivesSkippedAsNotNewerAreCountedAndMoreRecordsThanCountedAreSaid) {
    // All 34 rejects have reason 4, so no row shows, while skipped=34 still fills
    // label_preskoceno.
    ImportReport download{3, 3, 0, std::vector<ImportReject>(34, ImportReject{1470000000, 4})};
    download.skipped = 34;
    show(download, false, true, "importwin-skipped.png");
    EXPECT_EQ(form.lv_1->topLevelItemCount(), 0);
    EXPECT_FALSE(form.label_4->isHidden());
    EXPECT_EQ(form.label_4->text(), QStringLiteral("Skipped as not newer:"));
    EXPECT_EQ(form.label_preskoceno->text(), QStringLiteral("34 dives"));
    EXPECT_TRUE(form.label_preskoceno->isEnabled());
    EXPECT_TRUE(form.label_more->isHidden());

    // A DataTrak file skips nothing as older; one with more records than it counts says so.
    ImportReport file{2, 2, 0, {}};
    file.moreThanCounted = true;
    show(file, true, false);
    // The skipped line is hidden when skipped is 0, and label_more appears only while
    // moreThanCounted is set.
    EXPECT_TRUE(form.label_4->isHidden());
    EXPECT_TRUE(form.label_preskoceno->isHidden());
    EXPECT_FALSE(form.label_more->isHidden());
    EXPECT_EQ(form.label_more->text(),
              QStringLiteral("The file holds more records than its header counts; those were not read."));
    file.moreThanCounted = false;
    show(file, true, false);
    // On reuse the note hides again once the flag is cleared.
    EXPECT_TRUE(form.label_more->isHidden());
}

TEST_F(ImportWindow, UnknownCountsShowAsMinusOne) {
    show(ImportReport{-1, -1, -1, {}}, true, false);
    EXPECT_EQ(form.label_celkem->text(), QStringLiteral("-1 dives"));
    EXPECT_TRUE(form.label_3->isEnabled());
    EXPECT_FALSE(form.lv_1->isEnabled());
    // The formatters can be called directly and give the same texts as the labels and the list.
    EXPECT_EQ(form.CountText(2), "2 dives");
    EXPECT_EQ(form.RejectReasonText(4), "Not after the latest dive");
}

TEST_F(ImportWindow, EscClosesLikeTheButton) {
    const ImportReport report{};
    testsupport::ModalScript script;
    script.expect("importwin", [](QDialog& d) {
        // A plain QDialog rejects on Esc with result 0; here Esc must give the same result as the
        // button.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
    });
    form.Create(nullptr, report, false, true);
    EXPECT_EQ(form.result(), 1);
}

}  // namespace
