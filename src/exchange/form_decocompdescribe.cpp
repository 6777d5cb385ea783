/*
 * Lays out the plug-in naming dialog in dialog units and runs it. Create fills the texts and the
 * entry through OnCreate, shows the dialog modally, and returns the name that OnOk stored in name_
 * only when the dialog ended with result 1. Each edit of the name runs OnNameEdited, so the
 * confirm button follows whether the name is empty.
 */
#include "exchange/form_decocompdescribe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/pluginlist.h"
#include "platform/qt/dialogunits.h"

Form_decocompdescribe::Form_decocompdescribe(const common::Texts& texts, QWidget* parent)
    : TemplateDialog(texts, "Form_decocompdescribe", parent) {
    useCaptionBar();
    setFixedSize(platform::duSize(337, 87));

    label_nazev = control<QLabel>(this, "label_nazev", platform::du(7, 7, 323, 9));
    textb_nazev = control<QLineEdit>(this, "textb_nazev", platform::du(7, 17, 323, 13));
    // Longer names cannot be typed or pasted in: the field stops at maxNameLength, 120 characters.
    textb_nazev->setMaxLength(maxNameLength);

    label_modulepath = control<QLabel>(this, "label_modulepath", platform::du(7, 35, 323, 9));
    textb_cesta = control<QLineEdit>(this, "textb_cesta", platform::du(7, 45, 323, 13));
    // Only the name goes back to the caller; the path is shown for reference.
    textb_cesta->setReadOnly(true);

    cb_ok = control<QPushButton>(this, "cb_ok", platform::du(224, 66, 50, 14));
    cb_cancel = control<QPushButton>(this, "cb_cancel", platform::du(280, 66, 50, 14));
    wireConfirm(cb_ok, &Form_decocompdescribe::OnOk);
    cb_cancel->setAutoDefault(false);
    wireCancel(cb_cancel);
    connect(textb_nazev, &QLineEdit::textChanged, this, &Form_decocompdescribe::OnNameEdited);
}

void Form_decocompdescribe::SetTexts() {
    setWindowTitle(langText("KOMXDESC001"));
    cb_ok->setText(langText("CB_SELECT001"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    label_nazev->setText(langText("KOMXDESC002"));
    label_modulepath->setText(langText("KOMXDESC003"));
}

void Form_decocompdescribe::OnCreate(const common::PluginEntry& entry) {
    SetTexts();
    textb_nazev->setText(QString::fromStdString(entry.displayName));
    textb_cesta->setText(QString::fromStdString(entry.modulePath));
    // setText emits no textChanged when the field already held the same text, so the button state
    // is set here directly.
    OnNameEdited();
    textb_nazev->setFocus();
    // With the whole name selected, typing replaces it.
    textb_nazev->selectAll();
}

// The list file cannot hold an entry without a name: it would be lost at the next start.
void Form_decocompdescribe::OnNameEdited() {
    cb_ok->setEnabled(!textb_nazev->text().isEmpty());
}

std::optional<std::string> Form_decocompdescribe::Create(QWidget* owner, const common::PluginEntry& entry) {
    OnCreate(entry);
    // Any other result, such as a cancel, gives no name.
    if (runModal(owner) != 1) return std::nullopt;
    return name_;
}

void Form_decocompdescribe::OnOk() {
    // Checked again because OnOk is public: an empty name never reaches name_, even when the
    // button is disabled.
    if (textb_nazev->text().isEmpty()) return;
    name_ = textb_nazev->text().toStdString();
    done(1);
}
