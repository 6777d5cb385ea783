// The join options dialog: after a join was confirmed, the user chooses what the earlier dive
// takes over from the later one. It edits the caller's options in place, each click at once;
// its one button closes it. It borrows the options for one showing and never frees them.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tools {
struct JoinOptions;
}

class joind : public QDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 14;

    joind();

    // The options to edit; call before Create. Not owned.
    void SetOptions(tools::JoinOptions* options) { options_ = options; }
    // Shows the dialog modally over parent; true when it could be shown.
    bool Create(QWidget* parent);

    void LoadOptions();
    void SetTexts();
    void ToggleOption();
    void OnCloseClick();
    void OnHelp();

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    tools::JoinOptions* options_ = nullptr;
};
