// The print options dialog: the layout of the printed logbook (full dive page, dive list or
// DataTrak dive page) and what the dive graph shows, read from and written to the caller's
// options word, which it borrows for one showing. Cancel writes -1; the close box writes nothing.
#pragma once

#include "common/templatedialog.h"

#include "tools/logic/logbookprint.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

class winprtdialog : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 14;

    explicit winprtdialog(const common::Texts& texts, QWidget* parent = nullptr);

    // The word to edit; call before Create. Not owned.
    void SetOptions(tools::PrintOptions* options) { options_ = options; }
    // Shows the dialog modally over parent; 1 after cb_1, 0 otherwise.
    int Create(QWidget* parent);

    void LoadOptions();
    void SetTexts();
    void EnableGraphOptions(bool enable);
    void OnFullLayoutClick();
    void OnListLayoutClick();
    void OnDataTrakLayoutClick();
    void StoreOptions();
    void CancelPrint();

    QGroupBox* groupb_1 = nullptr;
    QGroupBox* groupb_2 = nullptr;
    QRadioButton* optb_pelagord = nullptr;
    QRadioButton* optb_divelist = nullptr;
    QRadioButton* optb_datatrak = nullptr;
    QCheckBox* checkbox_klima = nullptr;
    QCheckBox* checkbox_deko = nullptr;
    QCheckBox* checkbox_dive = nullptr;
    QCheckBox* checkbox_comment = nullptr;
    QPushButton* cb_1 = nullptr;
    QPushButton* cb_2 = nullptr;

protected:
    // Esc cancels as cb_2 does; the close box (reject) leaves the word as it is.
    void OnEscape() override;

private:
    tools::PrintOptions* options_ = nullptr;
};
