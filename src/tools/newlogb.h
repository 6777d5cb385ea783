// The new-logbook options dialog: open another logbook this time only or make it the configured
// one, and empty the dive list first or add the file's dives to it. The answer is one option word
// (tools::NewLogbookOptions), returned to the caller.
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

    // Shows the dialog modally over owner with the option word preset; the word chosen. The dialog
    // has no way out but opening, so there is always a word.
    [[nodiscard]] int Create(QWidget* owner, int preset);

    void LoadOptions(int preset);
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

    int options_ = 0;
};
