// The first-start choice between Czech and English, asked when neither the settings file nor the
// user's locale tells the language. No language file is loaded yet, so its texts are its own.
#pragma once

#include "common/templatedialog.h"

class QPushButton;
class QRadioButton;

class LangStartSelForm : public common::TemplateDialog {
    Q_OBJECT
public:
    explicit LangStartSelForm(QWidget* parent = nullptr);

    // Shows the dialog modally: 1 when English was chosen, 0 for Czech or a dialog closed otherwise.
    int Create(QWidget* owner);

    QRadioButton* optb_czlang = nullptr;
    QRadioButton* optb_enlang = nullptr;
    QPushButton* cb_ok = nullptr;

private:
    void confirm();
};
