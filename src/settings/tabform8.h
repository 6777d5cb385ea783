// The information page (suit and equipment).
#pragma once

#include <QWidget>


class TabForm8 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm8(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm8")); }


};
