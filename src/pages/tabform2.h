// The profile-graph page: the selected dive's depth profile.
#pragma once

#include <QWidget>
#include "logbook/diverecord.h"
#include "common/wutils.h"
#include <vector>

class TabForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm2(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm2")); }

    void SetDecoProfile(const std::vector<common::DepthSegment>*) {}
    void ShowDive(logbook::DiveRecord*) {}
    void UpdateLinkButtons() {}
    void SetTexts() {}
    void ApplyGraphColours() {}
};
