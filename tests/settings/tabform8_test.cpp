// The information page: a fixed notice, not a language text, that cannot be edited.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "settings/tabform8.h"

namespace {

TEST(InformationPage, ShowsTheFixedNoticeThatCannotBeEdited) {
    TabForm8 page;
    page.resize(660, 620);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QString notice = QString::fromUtf8(
        "Tato stránka je připravena pro Pelagord v3\n\nThis page will be active in Pelagord v3");
    EXPECT_EQ(page.rtb_info->toPlainText(), notice);
    EXPECT_EQ(page.rtb_info->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_TRUE(page.rtb_info->font().bold());
    EXPECT_EQ(page.rtb_info->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    page.rtb_info->setFocus();
    QTest::keyClicks(page.rtb_info, QStringLiteral("xyz"));
    QTest::keyClick(page.rtb_info, Qt::Key_Backspace);
    QTest::keyClick(page.rtb_info, Qt::Key_Delete);
    EXPECT_EQ(page.rtb_info->toPlainText(), notice);
}

}  // namespace
