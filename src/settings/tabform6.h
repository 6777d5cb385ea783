// The about page, the last page of the main window's tab control: a banner, a picture, the heading
// and notice lines, the warning that computed results are only indicative, the e-mail and web
// links, and the version text. A right-button double click on the banner with Ctrl and Alt held
// opens the hidden picture window.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>

#include "common/texts.h"

class ClickLabel;
class QLabel;
class QLineEdit;

namespace common {
struct ProgramSettings;
}

// The hidden picture window: the picture alone, the window sized to it.
class Form_whale : public QDialog {
    Q_OBJECT
public:
    explicit Form_whale(QWidget* parent = nullptr);

    // Loads the picture from picturePath, then shows the window modally; returns when it closes.
    void Create(QWidget* parent);
    void LoadPicture();

    QString picturePath;
    QLabel* pictb_1 = nullptr;
};

class TabForm6 : public QWidget {
    Q_OBJECT
public:
    // Hands a link to the desktop (mail client, web browser); the result is not examined.
    using LinkOpener = std::function<void(const std::string& link)>;

    TabForm6(const common::ProgramSettings& program, const common::Texts& texts, QWidget* parent = nullptr);

    void SetLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }
    void SetTexts();
    void ShowVersion();
    // The pictures ship beside the executable; a missing one leaves its box empty.
    void LoadPictures();

    void OnMailLinkClick();
    void OnWebLinkClick();
    void OnHelp();

    // Banner, picture and hidden picture, in the folder pictureDir.
    static constexpr const char* bannerName = "about_banner.jpg";    // 376 x 80 pixels
    static constexpr const char* pictureName = "about_picture.jpg";  // 521 x 350, scaled to pictb_2
    static constexpr const char* secretName = "about_secret.jpg";    // 359 x 278
    QString pictureDir;

    QLabel* label_6 = nullptr;
    QLabel* pictb_1 = nullptr;
    QLabel* pictb_2 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* label_15 = nullptr;
    ClickLabel* clicklabel_emajl = nullptr;
    QLabel* label_12 = nullptr;
    ClickLabel* clicklabel_web = nullptr;
    QLineEdit* textb_verze = nullptr;
    Form_whale* form_whale = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();

    const common::ProgramSettings& program_;
    const common::Texts& texts_;
    LinkOpener openLink_;
};
