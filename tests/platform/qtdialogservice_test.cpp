// The real message box: however long its text, it fits on the screen with its buttons in reach,
// and the whole text stays readable in its details.
#include "platform/qt/qtdialogservice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <string>

namespace {

// Twenty paragraphs of the same long sentence make a text far taller than any screen; each
// paragraph ends in its own number, 4001 to 4020, so losing any part of the text in the details
// would show.
TEST(QtDialogService, ABoxWithALongTextFitsOnTheScreen) {
    std::string text;
    for (int i = 1; i <= 20; ++i) {
        if (!text.empty()) text += "\n\n";
        text +=
            "When the program was last ended without questions, the unsaved changes of the logbook "
            "/home/diver/Dives.LGB could not be saved there. They were kept in the recovery copy "
            "/home/diver/Dives-recovered-20261214-152712-" +
            std::to_string(4000 + i) + ".LGB, which can be opened as a logbook.";
    }
    platform::QtDialogService service;
    int height = 0;
    int screenHeight = 0;
    QString details;
    bool answered = false;
    // message() blocks in its own modal loop, so this timer, which fires inside that loop, finds
    // the box and answers it.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Only the first box is measured; later ticks before the loop ends leave the recorded
        // values alone.
        if (!box || answered) return;
        answered = true;
        // The frame geometry includes the title bar, so the whole window is compared with the
        // screen's available height.
        height = box->frameGeometry().height();
        screenHeight = box->screen()->availableGeometry().height();
        details = box->detailedText();
        box->accept();
    });
    driver.start();
    platform::MessageRequest request;
    request.title = "Recovery";
    request.text = text;
    request.icon = platform::MessageIcon::Exclamation;
    (void)service.message(request);
    driver.stop();
    // Without this, a box never found would leave both heights at 0, and the comparison below
    // would pass anyway.
    ASSERT_TRUE(answered);
    EXPECT_LE(height, screenHeight);
    EXPECT_EQ(details.toStdString(), text) << "the whole text is in the details";
}

}  // namespace
