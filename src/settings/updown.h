// An up-down control: two small arrow buttons beside a numeric edit box (its buddy) that step the
// number in the box within a range, wrapping round at either end. The number lives in the box's
// text, so a value the program put there is stepped from as it stands.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, int step, int position, QWidget* parent);

    int position() const { return position_; }
    // One step up (+1) or down (-1); the buddy's text changes as if typed.
    void stepBy(int direction);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    int maximum_;
    int step_;
    int position_;
};
