#include "settings/langstartselform.h"

#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/dialogunits.h"

LangStartSelForm::LangStartSelForm(QWidget* parent) : TemplateDialog("LangStartSelForm", parent) {
    setWindowTitle(QStringLiteral("Výběr jazyka/Language selection"));
    setFixedSize(platform::duSize(150, 60));
    optb_czlang = new QRadioButton(QStringLiteral("Čeština"), this);
    optb_czlang->setObjectName(QStringLiteral("optb_czlang"));
    optb_czlang->setGeometry(12, 12, 120, 22);
    optb_enlang = new QRadioButton(QStringLiteral("English"), this);
    optb_enlang->setObjectName(QStringLiteral("optb_enlang"));
    optb_enlang->setGeometry(12, 40, 120, 22);
    cb_ok = new QPushButton(QStringLiteral("&Ok"), this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setGeometry(width() - 92, height() - 34, 80, 26);
    wireConfirm(cb_ok, &LangStartSelForm::confirm);
}

int LangStartSelForm::Create(QWidget*) {
    optb_czlang->setChecked(true);
    cb_ok->setFocus();
    return runModal(nullptr) == 1 ? 1 : 0;
}

void LangStartSelForm::confirm() {
    done(optb_enlang->isChecked() ? 1 : 0);
}
