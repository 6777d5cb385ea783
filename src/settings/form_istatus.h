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
class Texts;
struct StatusWindowPlace;
}  // namespace common

class Form_istatus : public QWidget {
    Q_OBJECT
public:
    // What the window shows besides the status text, read from the program state.
    struct Values {
        std::string logbookPath;
        int comPort = 0;
        std::string computerName;  // the dive computer's model as the language names it
        int computerSerial = 0;
        int batteryLevel = 0;
        int deviceDiveCounter = 0;
        int shownCount = 0;
        int diveCount = 0;
    };
    // place: where the window keeps its layout and place, followed from Create on. Both must
    // outlive the window.
    Form_istatus(const common::Texts& texts, common::StatusWindowPlace& place);

    bool Create(QWidget* owner, std::function<Values()> values);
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

    const common::Texts& texts_;
    std::array<QLabel*, 8> captions_{};
    common::StatusWindowPlace& place_;
    bool placed_ = false;  // Create ran: the place is read and kept
    std::function<Values()> values_;
    bool applyingLayout_ = false;
    // The size the button's icon was last set for (-1 none yet, 0 large, 1 small): the style makes
    // the icon anew from its files each time, and the status text changes many times a second
    // while a logbook loads.
    int iconShownSmall_ = -1;
    bool refuseClose_ = false;
};
