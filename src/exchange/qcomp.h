// The question asked when dives come from another dive computer than the logbook's: the diver's
// new computer (the logbook adopts it), a borrowed one, an old one, or do not import at all. The
// answer, a ComputerMatch value, is returned to the caller.
#pragma once

#include "common/templatedialog.h"
#include "exchange/logic/computermatch.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class qcomp : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 40;

    explicit qcomp(const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the dialog modally over owner; the answer: MATCH_ABANDON when the dialog was left,
    // MATCH_NEW_COMPUTER when it was confirmed without a choice.
    [[nodiscard]] exchange::ComputerMatch Create(QWidget* owner);

    void OnOk();
    void OnQuit();

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QLabel* label_2 = nullptr;
    QGroupBox* groupb_1 = nullptr;
    QRadioButton* optb_1 = nullptr;
    QRadioButton* optb_2 = nullptr;
    QRadioButton* optb_3 = nullptr;
    QPushButton* cb_quit = nullptr;
    QPushButton* cb_1 = nullptr;

public slots:
    // Esc, the window's close button or the window manager: abandoning, never a silent "new computer".
    void reject() override;

private:
    void OnCreate();

    exchange::ComputerMatch answer_ = exchange::MATCH_NEW_COMPUTER;
};
