// The first-start language choice.
#pragma once

class QWidget;

class LangStartSelForm {
public:
    // 1 when English is chosen, 0 for Czech.
    int Create(QWidget*) { return 0; }
};
