/*
 * Builds a fixed-size print options dialog with its controls placed through du, and turns the
 * choices into an options word. Create loads the caller's preset into options_ and into the
 * controls, runs the dialog modally, and returns options_. StoreOptions replaces that value with a
 * word read from the controls, CancelPrint and Esc empty it, and any other close leaves the
 * preset. The layout radios only enable or disable the graph options; nothing is read from the
 * controls before confirmation.
 */
#include "tools/winprtdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/dialogunits.h"

namespace {

using platform::du;

}  // namespace

winprtdialog::winprtdialog(const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "winprtdialog", parent) {
    useCaptionBar(true);
    setFixedSize(du(0, 0, 127, 187).size());

    groupb_1 = control<QGroupBox>(this, "groupb_1", du(7, 70, 113, 72));
    groupb_2 = control<QGroupBox>(this, "groupb_2", du(7, 5, 113, 60));
    // The buttons are children of the dialog, not of the frames, as in the template; the frames
    // only draw around them.
    optb_pelagord = control<QRadioButton>(this, "optb_pelagord", du(14, 18, 100, 10));
    optb_divelist = control<QRadioButton>(this, "optb_divelist", du(14, 32, 100, 10));
    optb_datatrak = control<QRadioButton>(this, "optb_datatrak", du(14, 46, 100, 10));
    checkbox_klima = control<QCheckBox>(this, "checkbox_klima", du(14, 83, 100, 10));
    checkbox_deko = control<QCheckBox>(this, "checkbox_deko", du(14, 97, 100, 10));
    checkbox_dive = control<QCheckBox>(this, "checkbox_dive", du(14, 111, 100, 10));
    checkbox_comment = control<QCheckBox>(this, "checkbox_comment", du(14, 125, 100, 10));
    cb_1 = control<QPushButton>(this, "cb_1", du(7, 150, 113, 14));
    cb_2 = control<QPushButton>(this, "cb_2", du(7, 167, 113, 14));

    QWidget* order[] = {optb_pelagord,    optb_divelist, optb_datatrak,
                        checkbox_klima,   checkbox_deko, checkbox_dive,
                        checkbox_comment, cb_1,          cb_2};
    // Links each control to the next one in the list, so Tab runs from the first layout radio down
    // to the cancel button in this order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(optb_pelagord, &QRadioButton::clicked, this, &winprtdialog::OnFullLayoutClick);
    connect(optb_divelist, &QRadioButton::clicked, this, &winprtdialog::OnListLayoutClick);
    connect(optb_datatrak, &QRadioButton::clicked, this, &winprtdialog::OnDataTrakLayoutClick);
    wireConfirm(cb_1, &winprtdialog::StoreOptions);
    wireCancel(cb_2, &winprtdialog::CancelPrint);
}

std::optional<tools::PrintOptions> winprtdialog::Create(QWidget* parent, tools::PrintOptions preset) {
    LoadOptions(preset);
    runModal(parent);
    return options_;
}

void winprtdialog::LoadOptions(tools::PrintOptions preset) {
    SetTexts();
    // options_ holds the preset before the dialog runs, so a close through neither button returns
    // it unchanged.
    options_ = preset;
    const tools::PrintOptions word = preset;
    checkbox_klima->setChecked(word & tools::PRINT_THERMOCLINES);
    checkbox_deko->setChecked(word & tools::PRINT_DECO_CURVE);
    checkbox_dive->setChecked(word & tools::PRINT_DIVE_GRAPH);
    checkbox_comment->setChecked(word & tools::PRINT_COMMENT);
    (word & tools::PRINT_LAYOUT_FULL ? optb_pelagord : optb_datatrak)->setChecked(true);
    if (word & tools::PRINT_LAYOUT_LIST) optb_divelist->setChecked(true);
    EnableGraphOptions(true);
}

void winprtdialog::SetTexts() {
    setWindowTitle(langText("WINPRTD_TEXT001"));
    groupb_1->setTitle(langText("WINPRTD_TEXT006"));
    groupb_2->setTitle(langText("WINPRTD_TEXT002"));
    optb_pelagord->setText(langText("WINPRTD_TEXT003"));
    optb_divelist->setText(langText("WINPRTD_TEXT004"));
    optb_datatrak->setText(langText("WINPRTD_TEXT005"));
    checkbox_klima->setText(langText("WINPRTD_TEXT007"));
    checkbox_deko->setText(langText("WINPRTD_TEXT008"));
    checkbox_dive->setText(langText("WINPRTD_TEXT009"));
    checkbox_comment->setText(langText("WINPRTD_TEXT010"));
    cb_1->setText(langText("CB_SELECT001"));
    cb_2->setText(langText("CB_CANCEL001"));
}

void winprtdialog::EnableGraphOptions(bool enable) {
    // The checkboxes are children of the dialog, not of the frame, so disabling groupb_1 alone
    // would leave them active. Each one needs its own call.
    groupb_1->setEnabled(enable);
    checkbox_deko->setEnabled(enable);
    checkbox_dive->setEnabled(enable);
    checkbox_klima->setEnabled(enable);
    checkbox_comment->setEnabled(enable);
}

void winprtdialog::OnFullLayoutClick() {
    EnableGraphOptions(true);
}

void winprtdialog::OnListLayoutClick() {
    EnableGraphOptions(false);
}

void winprtdialog::OnDataTrakLayoutClick() {
    EnableGraphOptions(true);
}

// The boxes are read also while disabled: a list word may carry graph bits, which the list ignores.
void winprtdialog::StoreOptions() {
    // Starting from 0 means only the bits this dialog shows come back; any other bit of the preset
    // is dropped. Example: thermoclines and comment checked with the list layout give
    // PRINT_THERMOCLINES | PRINT_COMMENT | PRINT_LAYOUT_LIST. The DataTrak radio sets no bit: a
    // word with neither layout bit stands for it.
    tools::PrintOptions word = 0;
    if (checkbox_klima->isChecked()) word |= tools::PRINT_THERMOCLINES;
    if (checkbox_deko->isChecked()) word |= tools::PRINT_DECO_CURVE;
    if (checkbox_dive->isChecked()) word |= tools::PRINT_DIVE_GRAPH;
    if (checkbox_comment->isChecked()) word |= tools::PRINT_COMMENT;
    if (optb_pelagord->isChecked()) word |= tools::PRINT_LAYOUT_FULL;
    if (optb_divelist->isChecked()) word |= tools::PRINT_LAYOUT_LIST;
    options_ = word;
    done(1);
}

void winprtdialog::CancelPrint() {
    // An empty options_ makes Create return none, which it hands back as a cancelled print.
    options_.reset();
    done(0);
}

void winprtdialog::OnEscape() {
    CancelPrint();
}
