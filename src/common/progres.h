// The small wait window shown while a logbook is loaded, saved or archived: an animated icon and
// one line of text, advanced one step per dive. A long print job shows it with a Cancel button.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

#include "common/texts.h"

class QLabel;
class QPushButton;

class progres : public QWidget {
    Q_OBJECT
public:
    // The texts belong to the caller and outlive the window.
    explicit progres(const common::Texts& texts, QWidget* parent = nullptr);

    // Opens the window centred over owner; false when it cannot be shown.
    bool Create(QWidget* owner);
    void SetLoadingText();
    void SetSavingText();
    // The title of a print job's wait.
    void SetPrintingText();
    void SetText(const QString& text);
    void Step();
    // Hides the window; the owner it was shown over takes the keyboard back (with its command keys)
    // when the window system gave it to this window.
    void Close();
    // With cancellable, the window grows a Cancel button and, while open, takes the program's input
    // for itself (application-modal); Cancel sets cancelRequested. Create clears it.
    void SetCancellable(bool cancellable);
    bool cancelRequested() const { return cancelRequested_; }

    // After this many steps the window rests: further steps change nothing.
    static constexpr int stepsUntilRest = 256;

    int iconIndex() const { return iconIndex_; }
    int stepCount() const { return stepCount_; }
    QString labelText() const;
    // Where the window goes over an owner of this geometry (halves rounded toward zero).
    static QPoint centredOver(const QRect& owner, const QSize& own);

    QLabel* pictb_1 = nullptr;
    QLabel* label_1 = nullptr;
    QPushButton* cb_cancel = nullptr;

private:
    void showIcon(int index);
    QString langText(const char* key) const;

    const common::Texts& texts_;
    QPointer<QWidget> owner_;  // the window it was last shown over

    std::array<QPixmap, 5> icons_;
    int stepCount_ = 0;
    int iconIndex_ = 0;
    bool cancelRequested_ = false;
};
