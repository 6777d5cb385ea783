/*
 * Builds the tree view dialog: two radios in a group box and three beside it, all joined in one
 * button group, plus a confirm button. Create checks the radio of the stored view type and
 * remembers that type, runs the dialog, and reports whether the type at closing differs. Each
 * click writes its type into the shared settings at once. So OnOk only compares the types and
 * marks the logbook modified when they differ.
 */
#include "tools/tviewd.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/logbookstate.h"
#include "common/settingsstate.h"
#include "tools/logic/treeviewtypes.h"

tviewd::tviewd(common::TreeViewSettings& view, common::LogbookState& logbook, const common::Texts& texts,
               QWidget* parent)
    : TemplateDialog(texts, "tviewd", parent), view_(view), logbook_(logbook) {
    useCaptionBar();

    // The object name is what radioOfViewType and viewTypeOfRadio map to and from a view type, so
    // every radio must carry its template name.
    auto radio = [](const char* name, QWidget* group) {
        auto* r = new QRadioButton(group);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    pictb_1 = control<QLabel>(this, "pictb_1");
    pictb_1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32, 32));
    pictb_1->setAlignment(Qt::AlignTop);
    label_1 = control<QLabel>(this, "label_1");
    label_1->setWordWrap(true);
    groupb_1 = control<QGroupBox>(this, "groupb_1");
    // Tab order follows creation: the group's radios first, as in the template.
    optb_0 = radio("optb_0", groupb_1);
    optb_4 = radio("optb_4", groupb_1);
    optb_1 = radio("optb_1", this);
    optb_2 = radio("optb_2", this);
    optb_3 = radio("optb_3", this);
    cb_ok = control<QPushButton>(this, "cb_ok");

    auto* groupLayout = new QVBoxLayout(groupb_1);
    groupLayout->addWidget(optb_0);
    groupLayout->addWidget(optb_4);
    auto* layout = new QGridLayout(this);
    layout->addWidget(pictb_1, 0, 0, 6, 1);
    layout->addWidget(label_1, 0, 1);
    layout->addWidget(groupb_1, 1, 1);
    layout->addWidget(optb_1, 2, 1);
    layout->addWidget(optb_2, 3, 1);
    layout->addWidget(optb_3, 4, 1);
    layout->addWidget(cb_ok, 5, 1, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The radios sit in two parents but form one group.
    views_ = new QButtonGroup(this);
    // The button group makes the five radios exclusive across their two parents. Without it, each
    // parent's radios would exclude only their siblings, and two radios could be checked at once.
    for (QRadioButton* r : {optb_0, optb_4, optb_1, optb_2, optb_3}) {
        views_->addButton(r);
        connect(r, &QRadioButton::clicked, this, [this, r] { SelectMode(r); });
    }
    wireConfirm(cb_ok, &tviewd::OnOk);
}

tools::TreeChange tviewd::Create(QWidget* owner) {
    SelectCurrentMode();
    runModal(owner);
    return changed_ ? tools::TreeChange::Changed : tools::TreeChange::Unchanged;
}

void tviewd::SelectCurrentMode() {
    modeAtOpen_ = view_.treeViewType;
    const QString name = QString::fromStdString(tools::radioOfViewType(view_.treeViewType));
    // If the stored type maps to no radio name, findChild gives null and no radio is checked here.
    if (auto* current = findChild<QRadioButton*>(name)) current->setChecked(true);
    SetTexts();
    changed_ = false;
    cb_ok->setFocus();
}

void tviewd::SetTexts() {
    setWindowTitle(langText("TVIEWD_TEXT001"));
    label_1->setText(langText("TVIEWD_TEXT002"));
    groupb_1->setTitle(langText("TVIEWD_TEXT003"));
    optb_0->setText(langText("TVIEWD_TEXT004"));
    optb_4->setText(langText("TVIEWD_TEXT005"));
    optb_1->setText(langText("TVIEWD_TEXT006"));
    optb_2->setText(langText("TVIEWD_TEXT007"));
    optb_3->setText(langText("TVIEWD_TEXT008"));
    cb_ok->setText(langText("CB_SELECT001"));
}

void tviewd::SelectMode(QRadioButton* clicked) {
    view_.treeViewType = tools::viewTypeOfRadio(clicked->objectName().toStdString());
}

void tviewd::OnOk() {
    // Example: opened on view A, a click on B and then on A leaves the type equal to modeAtOpen_.
    // So changed_ stays false and the logbook is not marked.
    changed_ = view_.treeViewType != modeAtOpen_;
    if (changed_) logbook_.markLogbookModified();
    done(1);
}

void tviewd::reject() {
    // The clicks have already changed the settings, so Esc and the close box must go through the
    // same comparison, or a changed view would go unreported.
    OnOk();
}
