// The tree view dialog: the user picks how the dive tree groups and orders the dives. A click on a
// view stores it in the program state at once; confirming reports whether the view differs from
// the one at opening, and only then is the logbook marked modified.
#pragma once

#include <array>
#include <cstdint>

#include "common/templatedialog.h"
#include "tools/treechange.h"

namespace common {
class LogbookState;
struct TreeViewSettings;
}  // namespace common
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class tviewd : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 31;

    // view: the tree's settings it shows and changes; logbook: marked modified when the view
    // changed (the view is kept in the logbook header).
    tviewd(common::TreeViewSettings& view, common::LogbookState& logbook, const common::Texts& texts,
           QWidget* parent = nullptr);

    // Shows the dialog modally over owner; whether the view at closing differs from the one at
    // opening.
    [[nodiscard]] tools::TreeChange Create(QWidget* owner);

    void SelectCurrentMode();
    void SelectMode(QRadioButton* clicked);
    void OnOk();

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QRadioButton* optb_0 = nullptr;
    QRadioButton* optb_4 = nullptr;
    QRadioButton* optb_1 = nullptr;
    QRadioButton* optb_2 = nullptr;
    QRadioButton* optb_3 = nullptr;
    QPushButton* cb_ok = nullptr;
    QGroupBox* groupb_1 = nullptr;

public slots:
    // Esc and the window manager confirm, as the dialog's one button does.
    void reject() override;

private:
    void SetTexts();

    common::TreeViewSettings& view_;
    common::LogbookState& logbook_;
    QButtonGroup* views_ = nullptr;
    std::int32_t modeAtOpen_ = 0;
    bool changed_ = false;
};
