#include "exchange/form_decocompdescribe.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/globalbridge.h"
#include "common/pluginlist.h"
#include "common/wutils.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

QString langText(const char* key) {
    return QString::fromStdString(common::wutils().GetLangText(key));
}

}  // namespace

Form_decocompdescribe::Form_decocompdescribe() {
    setObjectName(QStringLiteral("Form_decocompdescribe"));
    // A caption bar without the system menu, as the dialog template has it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(platform::duSize(337, 87));

    label_nazev = new QLabel(this);
    label_nazev->setObjectName(QStringLiteral("label_nazev"));
    label_nazev->setGeometry(platform::du(7, 7, 323, 9));
    textb_nazev = new QLineEdit(this);
    textb_nazev->setObjectName(QStringLiteral("textb_nazev"));
    textb_nazev->setGeometry(platform::du(7, 17, 323, 13));
    textb_nazev->setMaxLength(maxNameLength);

    label_modulepath = new QLabel(this);
    label_modulepath->setObjectName(QStringLiteral("label_modulepath"));
    label_modulepath->setGeometry(platform::du(7, 35, 323, 9));
    textb_cesta = new QLineEdit(this);
    textb_cesta->setObjectName(QStringLiteral("textb_cesta"));
    textb_cesta->setGeometry(platform::du(7, 45, 323, 13));
    textb_cesta->setReadOnly(true);

    cb_ok = new QPushButton(this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setGeometry(platform::du(224, 66, 50, 14));
    cb_ok->setDefault(true);
    cb_cancel = new QPushButton(this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setGeometry(platform::du(280, 66, 50, 14));
    cb_cancel->setAutoDefault(false);

    connect(cb_ok, &QPushButton::clicked, this, &Form_decocompdescribe::OnOk);
    connect(cb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(textb_nazev, &QLineEdit::textChanged, this, &Form_decocompdescribe::OnNameEdited);
}

void Form_decocompdescribe::SetTexts() {
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setWindowTitle(langText("KOMXDESC001"));
    cb_ok->setText(langText("CB_SELECT001"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    label_nazev->setText(langText("KOMXDESC002"));
    label_modulepath->setText(langText("KOMXDESC003"));
}

void Form_decocompdescribe::OnCreate() {
    SetTexts();
    textb_nazev->setText(entry_ ? QString::fromStdString(entry_->displayName) : QString());
    textb_cesta->setText(entry_ ? QString::fromStdString(entry_->modulePath) : QString());
    OnNameEdited();
    textb_nazev->setFocus();
    textb_nazev->selectAll();
}

// The list file cannot hold an entry without a name: it would be lost at the next start.
void Form_decocompdescribe::OnNameEdited() {
    cb_ok->setEnabled(!textb_nazev->text().isEmpty());
}

int Form_decocompdescribe::Create(QWidget* owner) {
    OnCreate();
    setWindowModality(Qt::ApplicationModal);
    if (owner) move(owner->geometry().center() - rect().center());
    return exec() == 1 ? 1 : 0;
}

void Form_decocompdescribe::OnOk() {
    if (textb_nazev->text().isEmpty()) return;
    if (entry_) entry_->displayName = textb_nazev->text().toStdString();
    done(1);
}

void Form_decocompdescribe::keyPressEvent(QKeyEvent* event) {
    // The dialog has no help.
    if (event->key() == Qt::Key_F1) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
