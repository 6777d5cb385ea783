// The dialog that names a download plug-in the user registers: the name may be changed, the
// module path is shown read-only. Confirming writes the name into the entry; a plug-in needs a
// name, so the confirm button stays disabled while the name is empty. The entry is borrowed.
#pragma once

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

    // The entry to show and rename; not owned.
    void SetEntry(common::PluginEntry* entry) { entry_ = entry; }
    // Shows the dialog modally over owner; 1 confirmed, 0 cancelled.
    int Create(QWidget* owner);

    void OnOk();

    QPushButton* cb_ok = nullptr;
    QPushButton* cb_cancel = nullptr;
    QLabel* label_nazev = nullptr;
    QLabel* label_modulepath = nullptr;
    QLineEdit* textb_nazev = nullptr;
    QLineEdit* textb_cesta = nullptr;

private:
    void OnCreate();
    void SetTexts();
    void OnNameEdited();

    common::PluginEntry* entry_ = nullptr;
};
