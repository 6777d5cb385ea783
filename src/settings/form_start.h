// The splash window shown while the program starts: a picture with the start-up progress below it,
// centred on the screen, closed by the main window 1.5 s after start-up ends.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

class Form_start : public QWidget {
    Q_OBJECT
public:
    Form_start();

    bool Create(QWidget* owner);
    void SetStepCount(int count);
    void Step();
    // Shows the splash picture when there is one, centres the window on the screen and shows it.
    void LoadPicture();
    void Close();

    QString progressText() const;

    // The splash picture, a JPEG file beside the executable.
    static constexpr const char* pictureName = "splash.jpg";
    QString picturePath;

    QProgressBar* progb_1 = nullptr;
    QLabel* pictb_1 = nullptr;
};
