/*
 * Builds the import report window in dialog units and fills it anew for each report. Create copies
 * the report and its two list options, OnCreate writes the counts and the list of refused dives,
 * and the window then runs modally over the owner. The skipped-count row and the line about unread
 * records share one row, and OnCreate shows at most one of them. The window only reports, so Esc
 * ends it the same way as the close button.
 */
#include "exchange/importwin.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/qt/dialogunits.h"

namespace {

// Adds vertical centring to whatever horizontal alignment the caller passes.
QLabel* label(QWidget* parent, const char* name, const QRect& at, Qt::Alignment alignment) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

}  // namespace

importwin::importwin(const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "importwin", parent) {
    useCaptionBar();
    setFixedSize(platform::duSize(257, 150));

    label_1 = label(this, "label_1", platform::du(7, 7, 120, 10), Qt::AlignLeft);
    label_2 = label(this, "label_2", platform::du(7, 19, 120, 10), Qt::AlignLeft);
    label_3 = label(this, "label_3", platform::du(7, 31, 120, 10), Qt::AlignLeft);
    // The counts sit right-aligned in a second column beside their captions.
    label_celkem = label(this, "label_celkem", platform::du(130, 7, 120, 10), Qt::AlignRight);
    label_prijato = label(this, "label_prijato", platform::du(130, 19, 120, 10), Qt::AlignRight);
    label_odmitnuto = label(this, "label_odmitnuto", platform::du(130, 31, 120, 10), Qt::AlignRight);
    label_4 = label(this, "label_4", platform::du(7, 43, 120, 10), Qt::AlignLeft);
    label_preskoceno = label(this, "label_preskoceno", platform::du(130, 43, 120, 10), Qt::AlignRight);
    // This line takes the same row as label_4 and label_preskoceno. OnCreate never shows it
    // together with them.
    label_more = label(this, "label_more", platform::du(7, 43, 243, 10), Qt::AlignLeft);

    lv_1 = control<QTreeWidget>(this, "lv_1", platform::du(7, 58, 243, 64));
    // The list is flat, with no tree indentation.
    lv_1->setRootIsDecorated(false);
    lv_1->setColumnCount(2);
    lv_1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The reason column takes what the view has beside the date column, at least its 150 pixels.
    lv_1->header()->setStretchLastSection(true);
    lv_1->header()->setMinimumSectionSize(150);

    cb_OK = control<QPushButton>(this, "cb_OK", platform::du(200, 129, 50, 14));
    wireConfirm(cb_OK);
}

std::string importwin::CountText(int n) const {
    return exchange::importCountText(texts(), n);
}

std::string importwin::RejectReasonText(int reason) const {
    return exchange::rejectReasonText(texts(), reason);
}

void importwin::SetTexts() {
    setWindowTitle(langText("IMPORTWIN_TEXT001"));
    label_1->setText(langText("IMPORTWIN_TEXT002"));
    label_2->setText(langText("IMPORTWIN_TEXT003"));
    label_3->setText(langText("IMPORTWIN_TEXT004"));
    label_4->setText(langText("IMPORTWIN_TEXT005"));
    label_more->setText(langText("IMPORTWIN_TEXT006"));
    cb_OK->setText(langText("CB_CLOSE"));
    lv_1->setHeaderLabels({langText("IMPORTWIN_TEXT117"), langText("IMPORTWIN_TEXT118")});
    // Column 0 holds the date and column 1 the reason. Both widths are set again each time the
    // texts are applied.
    lv_1->setColumnWidth(0, 200);
    lv_1->setColumnWidth(1, 150);
}

// Everything is set again at every opening: the object is reused from report to report.
void importwin::OnCreate() {
    SetTexts();
    const int rejected = report_.rejected;
    label_celkem->setText(QString::fromStdString(CountText(report_.read)));
    label_prijato->setText(QString::fromStdString(CountText(report_.accepted)));
    label_odmitnuto->setText(QString::fromStdString(CountText(rejected)));
    // When nothing was refused, the caption and count of refused dives are greyed.
    label_3->setEnabled(rejected != 0);
    label_odmitnuto->setEnabled(rejected != 0);
    // The dives left out of the list as not newer are counted, so that none goes without a word.
    label_4->setVisible(hideNotNewer_);
    label_preskoceno->setVisible(hideNotNewer_);
    label_preskoceno->setText(QString::fromStdString(CountText(report_.skipped)));
    label_4->setEnabled(report_.skipped != 0);
    label_preskoceno->setEnabled(report_.skipped != 0);
    // Shown only without hideNotNewer and when the report has moreThanCounted set. With
    // hideNotNewer set, the skipped row takes the space instead.
    label_more->setVisible(!hideNotNewer_ && report_.moreThanCounted);

    // Rows from the previous report would otherwise stay in the list.
    lv_1->clear();
    const bool hasList = !report_.rejects.empty();
    lv_1->setEnabled(hasList);
    // With no rejects, the list stays empty and disabled.
    if (!hasList) return;
    for (const exchange::ReportRow& row :
         exchange::reportRows(texts(), report_.rejects, appendRows_, hideNotNewer_)) {
        auto* item = new QTreeWidgetItem(lv_1);
        item->setText(0, QString::fromStdString(row.date));
        item->setText(1, QString::fromStdString(row.reason));
    }
}

void importwin::Create(QWidget* owner, const exchange::ImportReport& report, bool appendRows,
                       bool hideNotNewer) {
    // The window keeps its own copy of the report, so the caller's report may change after the
    // call.
    report_ = report;
    appendRows_ = appendRows;
    hideNotNewer_ = hideNotNewer;
    OnCreate();
    cb_OK->setFocus();
    runModal(owner);
}

void importwin::reject() {
    // Ends with result 1 instead of the base class's rejection, so Esc closes the window like the
    // close button does.
    done(1);
}
