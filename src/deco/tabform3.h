// The decompression page: the selected dive evaluated against the tables.
#pragma once

#include <QWidget>
#include "logbook/diverecord.h"

class TabForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm3(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm3")); }

    void SetDive(logbook::DiveRecord*) {}
    void ResetCursor() {}
    void ShowDeco() {}
    void ApplyTexts() {}
};
