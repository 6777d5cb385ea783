// The window of the full-screen slideshow: black over the whole screen, one picture at a time
// scaled down to fit and centred. It neither chooses, loads nor times the pictures and never closes
// itself: the attached-files page hands it each picture, polls its stop flag and closes it; the
// page also hears of a stop request at once, so that a key ends the show without a wait.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

class QLabel;

class Form_slideshow : public QWidget {
    Q_OBJECT
public:
    static constexpr int helpContext = 22;

    explicit Form_slideshow(QWidget* owner = nullptr);

    // Opens the window over the whole screen (modeless) with the stop flag cleared.
    bool Create(QWidget* owner);
    void ShowPicture(const QImage& picture);
    // A note at the foot of the screen while the next picture is decoded; empty hides it. A picture
    // shown hides it too.
    void ShowLoading(const QString& text);
    bool IsStopRequested() const { return stopRequested; }
    void RequestClose() { close(); }

    QLabel* pictb_1 = nullptr;
    QLabel* label_loading = nullptr;
    QWidget* owner = nullptr;
    QRect screenRect;
    bool stopRequested = false;
    // Runs when a key or button asks the show to stop.
    std::function<void()> onStopRequested;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void noteInput(QEvent* event);
};
