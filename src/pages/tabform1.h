// The dive-details page: the selected dive's fields, shown and edited.
#pragma once

#include <QWidget>
#include "logbook/diverecord.h"
#include <string>

class TabForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm1(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm1")); }

    void ShowDive(logbook::DiveRecord*) {}
    // Copies the page's controls back into the dive it shows.
    void SaveDive() {}
    void SetTexts() {}
    void ShowBottomTime() {}
    void AddPlaceToHistory(const std::string&) {}
    void AddLocationToHistory(const std::string&) {}
    void AddPartnerToHistory(const std::string&) {}
};
