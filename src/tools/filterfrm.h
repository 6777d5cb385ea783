// The dive filter dialog.
#pragma once

class QWidget;

class filterfrm {
public:
    // The dialog sets the flag when it changed the logbook or its view.
    void SetChangedFlag(bool* changed) { changed_ = changed; }
    void Create(QWidget*) {}

private:
    bool* changed_ = nullptr;
};
