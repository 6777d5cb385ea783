// The floating status window: the status bar's values in a small window of its own.
#pragma once

#include <string>

class QWidget;

class Form_istatus {
public:
    bool Create(QWidget*) { return false; }
    void SetClosable(bool) {}
    void ApplyLayout() {}
    void SetStatusText(const std::string&) {}
    void ShowStatusValues() {}
    void SetTexts() {}
    void Show(bool) {}
};
