// The tree view dialog: the user picks how the dive tree groups and orders the dives. A click on a
// view stores it in the program state at once; confirming reports whether the view differs from
// the one at opening, and only then is the logbook marked modified.
#pragma once

#include "common/templatedialog.h"
#include <array>
#include <cstdint>

class MINFO;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class tviewd : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 31;

    tviewd(MINFO& state, const common::Texts& texts, QWidget* parent = nullptr);

    // Where the dialog reports a change; call before Create. Not owned.
    void SetChangedFlag(bool* changed) { changed_ = changed; }
    // Shows the dialog modally over owner; true when it could be shown.
    bool Create(QWidget* owner);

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

    MINFO& state_;
    QButtonGroup* views_ = nullptr;
    std::int32_t modeAtOpen_ = 0;
    bool* changed_ = nullptr;
};
