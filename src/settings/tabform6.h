// The about page.
#pragma once

#include <QWidget>


class TabForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm6(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm6")); }

    void ShowVersion() {}
    void SetTexts() {}
};
