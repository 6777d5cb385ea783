// The information page: a fixed notice, not a language text, that cannot be edited.
#include "settings/tabform8.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

TEST(InformationPage, ShowsTheFixedNoticeThatCannotBeEdited) {
    TabForm8 page;
    page.resize(660, 620);
    page.show();
    QApplication::processEvents();
    const QString notice = QString::fromUtf8(
        "Oblek a příslušenství: tato verze programu Pelagordin zde nic nevede\n\n"
        "Suit and equipment: this version of Pelagordin keeps nothing here");
    EXPECT_EQ(page.rtb_info->toPlainText(), notice);
    // The notice must be drawn in pure blue and bold.
    EXPECT_EQ(page.rtb_info->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_TRUE(page.rtb_info->font().bold());
    // Only the horizontal alignment bits of the last block are compared, so a vertical flag set
    // alongside centring does not fail the check.
    EXPECT_EQ(page.rtb_info->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    // With focus and the whole text selected, any key the editor accepted would replace or delete
    // all of it, so an unchanged text after the loop shows that no key edited the notice.
    page.rtb_info->setFocus();
    page.rtb_info->selectAll();
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_X, "x"}, {Qt::Key_Backspace, ""}, {Qt::Key_Delete, ""}, {Qt::Key_Return, "\r"}};
    for (const auto& [key, text] : keys) {
        // The text argument is what a typed key carries: "x" for the letter, "\r" for Return, and
        // nothing for Backspace and Delete.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(page.rtb_info, &press);
    }
    EXPECT_EQ(page.rtb_info->toPlainText(), notice);
}

}  // namespace
