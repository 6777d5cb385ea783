/*
 * Builds the attachment-link dialog in dialog units, fills its list from the borrowed dive's
 * attachments, and on OK stores the chosen attachment's id in the borrowed sample. The caller sets
 * linkDive and linkSample before Create, which refills the list, retranslates the texts and runs
 * the dialog modally. Each list item carries its attachment's index in the dive's list, so OnOk
 * maps the selection back without matching names.
 */
#include "pages/dcomment.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "common/texts.h"
#include "pages/logic/attachmentlinks.h"
#include "platform/qt/dialogunits.h"
#include "platform/qt/fonts.h"

namespace {

using platform::du;

// The item's data: the attachment's position in the dive's list.
constexpr int attachmentRole = Qt::UserRole;

}  // namespace

QString dcomment::langText(const char* key) const {
    return QString::fromStdString(texts_.GetLangText(key));
}

dcomment::dcomment(const common::Texts& texts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownerPage(owner),
      texts_(texts) {
    setObjectName(QStringLiteral("dcomment"));
    setFont(platform::fontFromDescription("8.MS Sans Serif"));
    setFixedSize(platform::duSize(217, 157));
    // A placeholder only: SetTexts replaces the title and button texts each time the list is
    // filled.
    setWindowTitle(QStringLiteral("Výběr z připojených souborů"));

    cb_cancel = new QPushButton(QStringLiteral("&Zrušit"), this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setGeometry(du(5, 145, 50, 14));
    cb_cancel->setAutoDefault(false);
    cb_OK = new QPushButton(QStringLiteral("&OK"), this);
    cb_OK->setObjectName(QStringLiteral("cb_OK"));
    cb_OK->setGeometry(du(160, 145, 50, 14));
    cb_OK->setDefault(true);
    lb_filestoadd = new QListWidget(this);
    lb_filestoadd->setObjectName(QStringLiteral("lb_filestoadd"));
    lb_filestoadd->setGeometry(du(0, 0, 215, 140));
    lb_filestoadd->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_filestoadd->setSortingEnabled(false);
    lb_filestoadd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Tab order of the template: cancel, OK, the list.
    setTabOrder(cb_cancel, cb_OK);
    setTabOrder(cb_OK, lb_filestoadd);

    connect(cb_OK, &QPushButton::clicked, this, &dcomment::OnOk);
    connect(cb_cancel, &QPushButton::clicked, this, &dcomment::OnCancel);
    // A double click acts as OK on the item just clicked, which single selection has made the
    // selected one.
    connect(lb_filestoadd, &QListWidget::itemDoubleClicked, this, &dcomment::OnOk);
}

bool dcomment::Create(QWidget* owner) {
    FillAttachmentList();
    if (owner) ownerPage = owner;
    // exec blocks until done() is called or the dialog closes; the outcome is in result(), not in
    // the return value, which is always true.
    exec();
    return true;
}

void dcomment::SetTexts() {
    setWindowTitle(langText("DCOMMENT_TEXT001"));
    cb_cancel->setText(langText("CB_CANCEL001"));
    cb_OK->setText(langText("CB_SELECT003"));
}

void dcomment::FillAttachmentList() {
    SetTexts();
    lb_filestoadd->clear();
    // With no dive, no attachments or no sample, the list stays empty, and OK then changes
    // nothing.
    if (!linkDive || linkDive->attachments.empty() || !linkSample) return;
    for (std::size_t i = 0; i < linkDive->attachments.size(); ++i) {
        const logbook::Attachment& a = linkDive->attachments[i];
        auto* item =
            new QListWidgetItem(QString::fromStdString(pages::attachmentDisplayName(a.path)), lb_filestoadd);
        // The index is stored instead of the name, so two attachments shown with the same name
        // still map to their own entries.
        item->setData(attachmentRole, static_cast<qulonglong>(i));
        // An id of 0 means no link, so such a sample preselects nothing; otherwise the matching
        // attachment's item becomes current, which also selects it.
        if (linkSample->attachmentId != 0 && linkSample->attachmentId == a.id)
            lb_filestoadd->setCurrentItem(item);
    }
}

void dcomment::OnOk() {
    const QList<QListWidgetItem*> selected = lb_filestoadd->selectedItems();
    if (!selected.isEmpty() && linkSample && linkDive) {
        const auto index = static_cast<std::size_t>(selected.front()->data(attachmentRole).toULongLong());
        // The bounds check keeps a stale index from reading past the dive's attachments.
        if (index < linkDive->attachments.size()) linkSample->attachmentId = linkDive->attachments[index].id;
    }
    // OK ends with 1 even when nothing is selected and the sample is unchanged.
    done(1);
}

void dcomment::OnCancel() {
    done(0);
}

void dcomment::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed here so that QDialog does not handle it.
    if (event->key() == Qt::Key_F1) {
        // There is no help viewer; F1 does nothing (context helpContext).
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
