// The new-logbook options dialog: open another logbook this time only or make it the configured
// one, and empty the dive list first or add the file's dives to it. The answer is one option word
// (tools::NewLogbookOptions) in the caller's variable.
#pragma once

#include <QDialog>

#include "tools/logic/newlogboptions.h"

class MINFO;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class newlogb : public QDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 35;

    explicit newlogb(MINFO& state);

    // The caller's option word: shown when the dialog opens, written when it closes. Not owned.
    void SetOptions(int* options) { options_ = options; }
    // Shows the dialog modally over owner; true when it could be shown.
    bool Create(QWidget* owner);

    void LoadOptions();
    void OnOpen();
    void OnHelp();

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QRadioButton* optb_1 = nullptr;
    QRadioButton* optb_2 = nullptr;
    QCheckBox* checkbox_1 = nullptr;
    QPushButton* cb_1 = nullptr;

public slots:
    // Esc and the window manager open the logbook as the button does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetTexts();

    MINFO& state_;
    int* options_ = nullptr;
};
