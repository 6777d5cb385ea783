// The filter dialog's boxes: typing limits that never cut a value the program shows.
#pragma once

#include <string>

class QLineEdit;

namespace treedialogs {

// A box that takes at most limit typed characters; digitsOnly refuses typed characters other
// than 0 to 9 (as a number box does; pasting is not filtered).
void limitBox(QLineEdit* box, int limit, bool digitsOnly);

// Shows text in the box whole: the typing limit grows to the text's length when the text is
// longer, and returns to the box's own limit with the next shorter text.
void showInBox(QLineEdit* box, const std::string& text);

}  // namespace treedialogs
