// The restore dialog: lists the dives marked deleted and takes the mark off the ones the user
// picks (a double click restores one line, the restore button every selected line). The tree is
// brought up to date by the caller when the dialog reports a restoration.
#pragma once

#include "common/templatedialog.h"
#include "tools/treechange.h"

namespace common {
class LogbookState;
}
class QListWidget;
class QPushButton;

class undelf : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 30;
    // The item data role that carries a line's dive.
    static constexpr int diveRole = Qt::UserRole + 1;

    // logbook: the dives it lists and restores, counted and marked modified as they come back.
    undelf(common::LogbookState& logbook, const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the dialog modally over owner; Changed when it restored a dive.
    [[nodiscard]] tools::TreeChange Create(QWidget* owner);

    void FillList();
    void OnSelect();
    void RestoreItem();
    void RestoreSelected();
    void OnClose();

    QListWidget* lb_1 = nullptr;
    QPushButton* cb_obnovit = nullptr;
    QPushButton* cb_zavrit = nullptr;

public slots:
    // Esc and the window manager close as the close button does.
    void reject() override;

private:
    void SetTexts();
    bool anySelected() const;
    void restoreLine(int row);

    common::LogbookState& logbook_;
    bool changed_ = false;
};
