// The print dialog's service keeps the last job's choice for the next one while the program runs:
// the printer or output file, the paper size and the orientation.
#include "platform/qt/printservice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace {

std::unique_ptr<QPrinter> a5LandscapeToFile(const QString& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::A5));
    printer->setPageOrientation(QPageLayout::Landscape);
    return printer;
}

TEST(DialogPrintService, TheNextJobGetsThePaperOrientationAndFileOfTheLast) {
    platform::DialogPrintService service;
    service.remember(*a5LandscapeToFile(QStringLiteral("/tmp/a5.pdf")));
    QPrinter next(QPrinter::HighResolution);
    ASSERT_EQ(next.pageLayout().pageSize().id(), QPageSize::A4) << "a new printer starts on A4";
    service.recall(next);
    EXPECT_EQ(next.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(next.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(next.outputFileName(), QStringLiteral("/tmp/a5.pdf"));
}

// The system's own print dialog, accepted as the user would: it opens on the paper of the last job
// and hands it on.
TEST(DialogPrintService, TheRealDialogOpensOnTheLastJobsPaperAndKeepsIt) {
    platform::DialogPrintService service;
    service.remember(*a5LandscapeToFile(QStringLiteral("/tmp/a5-dialog.pdf")));
    QPageLayout shown;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = true;
        shown = dialog->printer()->pageLayout();
        dialog->accept();
    });
    const std::unique_ptr<QPrinter> printer = service.choosePrinter(nullptr, "Print");
    ASSERT_TRUE(opened) << "the print dialog came up";
    EXPECT_EQ(shown.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(shown.orientation(), QPageLayout::Landscape);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
}

// The real dialog with the range choice opens on the choice of the last job: pages 2 to 3 stay
// pages 2 to 3, and everything stays everything; only the first job starts on the selection.
TEST(DialogPrintService, TheRealDialogKeepsTheLastRangeChoice) {
    platform::DialogPrintService service;
    service.remember(*a5LandscapeToFile(QStringLiteral("/tmp/range-dialog.pdf")));
    const struct {
        platform::PrintRange last;
        QAbstractPrintDialog::PrintRange shown;
    } cases[] = {{{platform::PrintRange::Range, 2, 3}, QAbstractPrintDialog::PageRange},
                 {{platform::PrintRange::All, 1, 1}, QAbstractPrintDialog::AllPages},
                 {{}, QAbstractPrintDialog::Selection}};
    for (const auto& c : cases) {
        platform::PrintRange range = c.last;
        QAbstractPrintDialog::PrintRange shown = QAbstractPrintDialog::CurrentPage;
        int from = 0;
        int to = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->printRange();
            from = dialog->printer()->fromPage();
            to = dialog->printer()->toPage();
            dialog->accept();
        });
        const std::unique_ptr<QPrinter> printer = service.choosePrinterWithRange(nullptr, "Print", 10, range);
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(shown, c.shown) << static_cast<int>(c.last.choice);
        EXPECT_EQ(range.choice, c.last.choice) << "accepted as shown";
        if (c.last.choice == platform::PrintRange::Range) {
            EXPECT_EQ(from, 2);
            EXPECT_EQ(to, 3);
            EXPECT_EQ(range.from, 2);
            EXPECT_EQ(range.to, 3);
        }
    }
}

}  // namespace
