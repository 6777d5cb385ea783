// The main window's status bar: nine panes (the status text, the logbook, the dives shown of all,
// the port, the computer's model, serial number and battery, its dive counter), the progress bar
// over the first pane and the read-only mark. The window tells it what to show by signals.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <string>

class QLabel;
class QProgressBar;
class QStatusBar;

// What the panes after the status text show, as the program state has it.
struct StatusValues {
    QString logbook;  // the file's name
    int comPort = 0;
    QString model;
    long serial = 0;
    long diveCounter = 0;
    int batteryLevel = 0;  // low 16 bits signed: the percentage
};

class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int paneCount = 9;

    // Puts its parts into bar; panes sized for the font of metrics.
    StatusBar(QStatusBar* bar, const QFontMetrics& metrics);

    QString paneText(int pane) const;
    QProgressBar* progressBar() const { return progress_; }
    QProgressBar* batteryBar() const { return battery_; }
    QLabel* readOnlyMark() const { return readOnly_; }

    // The status text in the first pane, or in the progress bar over it.
    void showText(const std::string& text, bool withProgress);
    void showCounts(long shown, long total);
    void showValues(const StatusValues& values);
    void showReadOnly(bool readOnly, const QString& toolTip);

private:
    std::array<QLabel*, paneCount> panes_{};
    QProgressBar* progress_ = nullptr;
    QProgressBar* battery_ = nullptr;
    QLabel* readOnly_ = nullptr;
};
