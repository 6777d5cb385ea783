// The new-logbook options dialog: open another logbook this time only or make it the configured
// one, and empty the dive list first or add the file's dives to it. The answer is one option word
// (tools::NewLogbookOptions), returned to the caller, or 0 when the user cancels the open.
#pragma once

#include "common/templatedialog.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class newlogb : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 35;

    explicit newlogb(const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the dialog modally over owner with the option word preset; the word chosen, or 0 when
    // the dialog was left through Cancel, Esc or the window manager: the open is then not to happen.
    [[nodiscard]] int Create(QWidget* owner, int preset);

    void LoadOptions(int preset);
    void OnOpen();

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QRadioButton* optb_1 = nullptr;
    QRadioButton* optb_2 = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QPushButton* cb_1 = nullptr;
    QPushButton* cb_2 = nullptr;  // Cancel

private:
    void SetTexts();

    int options_ = 0;
};
