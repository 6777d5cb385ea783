// The first-start choice between Czech and English, asked when neither the settings file nor the
// user's locale tells the language. No language file is loaded yet, so its texts are its own.
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

class LangStartSelForm : public QDialog {
    Q_OBJECT
public:
    LangStartSelForm();

    // Shows the dialog modally: 1 when English was chosen, 0 for Czech or a dialog closed otherwise.
    int Create(QWidget* owner);

    QRadioButton* optb_czlang = nullptr;
    QRadioButton* optb_enlang = nullptr;
    QPushButton* cb_ok = nullptr;

private:
    void confirm();
};
