// What the dialogs that shape the dive tree (filter, restore, tree view, new logbook) share: texts
// by key, the dialog font, and boxes whose typing limit never cuts a value the program shows.
#pragma once

#include <QString>
#include <string>

class QDialog;
class QLineEdit;

namespace treedialogs {

QString langText(const char* key);

// The dialog font of the templates, a caption bar without a system menu, no resizing.
void prepareDialog(QDialog& dialog);

// A box that takes at most limit typed characters; digitsOnly refuses typed characters other
// than 0 to 9 (as a number box does; pasting is not filtered).
void limitBox(QLineEdit* box, int limit, bool digitsOnly);

// Shows text in the box whole: the typing limit grows to the text's length when the text is
// longer, and returns to the box's own limit with the next shorter text.
void showInBox(QLineEdit* box, const std::string& text);

}  // namespace treedialogs
