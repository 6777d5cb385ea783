// The new-logbook options dialog: open another logbook this time only or make it the configured
// one, and empty the dive list first or add the file's dives to it. The answer is one option word
// (tools::NewLogbookOptions) in the caller's variable.
#pragma once

#include "common/templatedialog.h"

#include "tools/logic/newlogboptions.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class newlogb : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 35;

    explicit newlogb(const common::Texts& texts, QWidget* parent = nullptr);

    // The caller's option word: shown when the dialog opens, written when it closes. Not owned.
    void SetOptions(int* options) { options_ = options; }
    // Shows the dialog modally over owner; true when it could be shown.
    bool Create(QWidget* owner);

    void LoadOptions();
    void OnOpen();

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QRadioButton* optb_1 = nullptr;
    QRadioButton* optb_2 = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QPushButton* cb_1 = nullptr;

public slots:
    // Esc and the window manager open the logbook as the button does.
    void reject() override;

private:
    void SetTexts();

    int* options_ = nullptr;
};
