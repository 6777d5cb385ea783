/*
 * Lists the logbook's dives that carry the deleted mark, each line holding its dive's address
 * under diveRole, and restores the picked ones through tools::restoreDive. Create fills the list
 * and clears changed_, runs the dialog, and reports Changed once any line was restored. The
 * restore button follows the selection: it is enabled only while a line is selected.
 */
#include "tools/undelf.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/logbookstate.h"
#include "tools/logic/deleteddives.h"

namespace {

logbook::DiveRecord* diveOf(const QListWidgetItem* item) {
    // A null item, or a line without the role, gives null, since an empty QVariant converts to 0.
    return item ? reinterpret_cast<logbook::DiveRecord*>(item->data(undelf::diveRole).value<quintptr>())
                : nullptr;
}

}  // namespace

undelf::undelf(common::LogbookState& logbook, const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "undelf", parent), logbook_(logbook) {
    useCaptionBar();

    lb_1 = control<QListWidget>(this, "lb_1");
    lb_1->setSelectionMode(QAbstractItemView::MultiSelection);
    lb_1->setSortingEnabled(false);
    lb_1->setMinimumSize(420, 200);
    cb_obnovit = control<QPushButton>(this, "cb_obnovit");
    cb_obnovit->setAutoDefault(false);
    cb_obnovit->setEnabled(false);
    cb_zavrit = control<QPushButton>(this, "cb_zavrit");

    auto* layout = new QGridLayout(this);
    layout->addWidget(lb_1, 0, 0, 1, 3);
    layout->setColumnStretch(0, 1);
    layout->addWidget(cb_obnovit, 1, 1);
    layout->addWidget(cb_zavrit, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lb_1, &QListWidget::itemDoubleClicked, this, &undelf::RestoreItem);
    connect(lb_1, &QListWidget::itemSelectionChanged, this, &undelf::OnSelect);
    connect(cb_obnovit, &QPushButton::clicked, this, &undelf::RestoreSelected);
    wireConfirm(cb_zavrit, &undelf::OnClose);
}

tools::TreeChange undelf::Create(QWidget* owner) {
    FillList();
    runModal(owner);
    return changed_ ? tools::TreeChange::Changed : tools::TreeChange::Unchanged;
}

void undelf::FillList() {
    SetTexts();
    lb_1->clear();
    for (const auto& dive : logbook_.dives) {
        if (!dive->deleted) continue;
        auto* line = new QListWidgetItem(QString::fromStdString(tools::deletedDiveLine(*dive)), lb_1);
        // The address is kept as a quintptr because QVariant holds that integer type; diveOf casts
        // it back.
        line->setData(diveRole, QVariant::fromValue(reinterpret_cast<quintptr>(dive.get())));
    }
    lb_1->clearSelection();
    cb_obnovit->setEnabled(anySelected());
    changed_ = false;
    cb_zavrit->setFocus();
}

void undelf::SetTexts() {
    setWindowTitle(langText("UNDELF_TEXT001"));
    cb_obnovit->setText(langText("UNDELF_TEXT002"));
    cb_zavrit->setText(langText("CB_CLOSE"));
}

bool undelf::anySelected() const {
    return !lb_1->selectedItems().isEmpty();
}

void undelf::OnSelect() {
    cb_obnovit->setEnabled(anySelected());
}

// The line goes without a selection event: the restore button keeps its state until the user
// selects again or clicks it.
void undelf::restoreLine(int row) {
    const QSignalBlocker quiet(lb_1);
    if (logbook::DiveRecord* dive = diveOf(lb_1->item(row))) {
        tools::restoreDive(*dive, logbook_);
    }
    // takeItem detaches the line and the list no longer owns it, so it is deleted here.
    delete lb_1->takeItem(row);
    changed_ = true;
}

void undelf::RestoreItem() {
    QListWidgetItem* line = lb_1->currentItem();
    if (!line || !diveOf(line)) return;
    restoreLine(lb_1->row(line));
}

void undelf::RestoreSelected() {
    cb_obnovit->setEnabled(anySelected());
    if (anySelected()) {
        // Walks from the last row to the first because taking a row out moves the later rows up.
        // Example: with rows 1 and 3 selected, row 3 goes first and row 1 is still at index 1.
        for (int row = lb_1->count() - 1; row >= 0; --row) {
            if (lb_1->item(row)->isSelected() && diveOf(lb_1->item(row))) restoreLine(row);
        }
    }
    // Signals were blocked while the lines were removed, so the button is matched to the remaining
    // selection here.
    cb_obnovit->setEnabled(anySelected());
}

void undelf::OnClose() {
    done(1);
}

void undelf::reject() {
    OnClose();
}
