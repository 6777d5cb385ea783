// The splash window shown while the program starts.
#pragma once

class QWidget;

class Form_start {
public:
    bool Create(QWidget*) { return false; }
    void SetStepCount(int) {}
    void Step() {}
    void LoadPicture() {}
    void Close() {}
};
