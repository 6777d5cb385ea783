// The settings page.
#pragma once

#include <QWidget>


class TabForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TabForm5(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("TabForm5")); }

    void LoadFromState() {}
    void FillPluginList() {}
    void ShowSelectedComputer() {}
    void ShowDataFile() {}
    void ShowNewDiveDefaults() {}
    void ShowArchivePath() {}
    void ShowPlanPath() {}
    void ShowTableFile() {}
    // Puts the language chosen before back; 0 when none was recorded.
    int RevertLanguage() { return 0; }
    void SetTexts() {}
};
