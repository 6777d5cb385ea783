// The dialog that names a download plug-in the user registers: the name may be changed, the
// module path is shown read-only. Confirming returns the name the entry is to get; a plug-in needs a
// name, so the confirm button stays disabled while the name is empty.
#pragma once

#include <optional>
#include <string>

#include "common/templatedialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace common {
struct PluginEntry;
}

class Form_decocompdescribe : public common::TemplateDialog {
    Q_OBJECT
public:
    static constexpr int maxNameLength = 120;

    explicit Form_decocompdescribe(const common::Texts& texts, QWidget* parent = nullptr);

    // Shows the entry modally over owner; the confirmed name, none when cancelled.
    [[nodiscard]] std::optional<std::string> Create(QWidget* owner, const common::PluginEntry& entry);

    void OnOk();

    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;
    QLabel* label_nazev = nullptr;
    QLabel* label_modulepath = nullptr;
    QLineEdit* textb_nazev = nullptr;
    QLineEdit* textb_cesta = nullptr;

private:
    void OnCreate(const common::PluginEntry& entry);
    void SetTexts();
    void OnNameEdited();

    std::string name_;  // the confirmed name
};
