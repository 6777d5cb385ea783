// The dive planner page.
#pragma once

#include <QWidget>


class TabForm7 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm7(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm7")); }

    void ApplyTexts() {}
};
