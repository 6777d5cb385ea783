// The attached-files page: the files attached to the selected dive.
#pragma once

#include <QWidget>
#include "logbook/diverecord.h"

class TabForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm4(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm4")); }

    void ShowDive(logbook::DiveRecord*) {}
    void SetTexts() {}
    void StopSmallSlideshow(bool) {}
};
