// The join options dialog: after a join was confirmed, the user chooses what the earlier dive
// takes over from the later one. It edits the caller's options in place, each click at once;
// its one button closes it. It borrows the options for one showing and never frees them.
#pragma once

#include "common/templatedialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tools {
struct JoinOptions;
}

class joind : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 14;

    explicit joind(const common::Texts& texts, QWidget* parent = nullptr);

    // The options to edit; call before Create. Not owned.
    void SetOptions(tools::JoinOptions* options) { options_ = options; }
    // Shows the dialog modally over parent; true when it could be shown.
    bool Create(QWidget* parent);

    void LoadOptions();
    void SetTexts();
    void ToggleOption();
    void OnCloseClick();

    // Controls under their design names.
    QPushButton* cb_OK = nullptr;
    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QCheckBox* checkbox_maxdepth = nullptr;
    QCheckBox* checkbox_watertemp = nullptr;
    QCheckBox* checkbox_altitude = nullptr;
    QCheckBox* checkbox_alltime = nullptr;
    QCheckBox* checkbox_bottomtime = nullptr;
    QCheckBox* checkbox_termclima = nullptr;

public slots:
    // Escape closes like the button: the options already hold every click.
    void reject() override;

private:
    tools::JoinOptions* options_ = nullptr;
};
