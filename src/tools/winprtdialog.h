// The print options dialog: the layout of the printed logbook (full dive page, dive list or
// DataTrak dive page) and what the dive graph shows, as an options word: the caller's preset in,
// the chosen word out. Cancel returns none; the close box returns the preset unchanged.
#pragma once

#include <optional>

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

    // Shows the dialog modally over parent with the preset word; the word to print with, none
    // when the print was cancelled.
    [[nodiscard]] std::optional<tools::PrintOptions> Create(QWidget* parent, tools::PrintOptions preset);

    void LoadOptions(tools::PrintOptions preset);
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
    std::optional<tools::PrintOptions> options_;
};
