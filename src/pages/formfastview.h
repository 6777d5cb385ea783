// The quick view: a small modal pop-up without caption that shows the file attached to a profile
// sample near the point where the user double-clicked it: a picture scaled down into it (the window
// shrinks to the picture), a text in a read-only box, or a short message. Any mouse button closes
// it. The graph page keeps one and reuses it. A picture is decoded off the window's thread: the
// window comes up at once and takes the picture's size when it arrives.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QTextEdit;

namespace common {
class PictureDecoder;
class Texts;
}  // namespace common

class FormFastView : public QDialog {
    Q_OBJECT
public:
    static constexpr int helpContext = 19;

    // The texts belong to the caller and outlive the window.
    explicit FormFastView(const common::Texts& texts);

    void SetAttachment(const QString& filePath) { path = filePath; }
    void SetClickPoint(int x, int y) { clickPoint = QPoint(x, y); }
    // Lays the window out for the current file and runs it modally until a button press ends it.
    bool Create(QWidget* owner);
    // The layout of Create without running the window (also what the tests look at); a picture's
    // size is laid out when its decode has ended (decoder busy no more).
    void Layout(QWidget* owner);

    QFrame* frame_fastview = nullptr;
    QLabel* pictb_fastview = nullptr;
    QTextEdit* rtb_fastview = nullptr;
    QLabel* label_fastview = nullptr;

    QWidget* owner = nullptr;
    QString path;
    QPoint clickPoint;
    QRect screenRect;
    common::PictureDecoder* decoder = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void resetTemplate();

    const common::Texts& texts_;
};
