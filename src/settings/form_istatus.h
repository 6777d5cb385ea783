// The floating status window: what the main window's status bar shows, in a small window of its
// own that the main window shows while it is too small for its status bar. A small layout shows
// the status row only; its layout and place are kept in the settings file.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace common {
class WUtils;
}

class Form_istatus : public QWidget {
    Q_OBJECT
public:
    // What the window shows besides the status text, read from the program state.
    struct Values {
        std::string logbookPath;
        int comPort = 0;
        int computerModel = 0;
        int computerSerial = 0;
        int batteryLevel = 0;
        int deviceDiveCounter = 0;
        int shownCount = 0;
        int diveCount = 0;
    };
    // Where the window keeps its layout and place (fields of the program state).
    struct Place {
        bool* small = nullptr;
        int* x = nullptr;
        int* y = nullptr;
    };

    // The texts and the names of dive computers come from utils, which must outlive the window.
    explicit Form_istatus(const common::WUtils& utils);

    bool Create(QWidget* owner, Place place, std::function<Values()> values);
    void SetClosable(bool closable) { refuseClose_ = !closable; }
    void ApplyLayout();
    void ToggleSize();
    void SetStatusText(const std::string& text);
    void ShowStatusValues();
    void SetTexts();
    void Show(bool visible) { setVisible(visible); }

    QLabel* label_status = nullptr;
    QLabel* label_denik = nullptr;
    QLabel* label_ponory = nullptr;
    QLabel* label_com = nullptr;
    QLabel* label_comptype = nullptr;
    QLabel* label_compsn = nullptr;
    QLabel* label_baterie = nullptr;
    QLabel* label_divecount = nullptr;
    QToolButton* pictbttn_1 = nullptr;
    // The row captions in their order, for the tests that look at them.
    const std::array<QLabel*, 8>& captions() const { return captions_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyHeight();
    void layoutRows();

    const common::WUtils& utils_;
    std::array<QLabel*, 8> captions_{};
    Place place_;
    std::function<Values()> values_;
    bool applyingLayout_ = false;
    // The size the button's icon was last set for (-1 none yet, 0 large, 1 small): the style makes
    // the icon anew from its files each time, and the status text changes many times a second
    // while a logbook loads.
    int iconShownSmall_ = -1;
    bool refuseClose_ = false;
};
