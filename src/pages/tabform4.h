// The attached-files page: the files attached to the selected dive, listed with an icon per file
// class and previewed (a picture scaled into the preview area, a text in a read-only box). From
// here the user attaches and removes files (by reference: a file is never copied or changed),
// opens one with the desktop's program for it, prints the list, makes a picture the desktop
// wallpaper and runs the full-screen and the small slideshow. The page edits the shown dive in
// place; it owns its controls, timers and the slideshow window.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/printjob.h"
#include "logbook/diverecord.h"
#include "platform/qt/qtdialogservice.h"
#include "platform/runtool.h"
#include "platform/wallpaper.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTextEdit;
class QTimer;
class QToolBar;

namespace common {
class LogbookState;
class RequestSink;
class Texts;
struct PrintFonts;
struct ProgramSettings;
struct TreeViewSettings;
}  // namespace common
class Form_slideshow;
namespace common {
class BackgroundWork;
class PictureDecoder;
}  // namespace common

class TabForm4 : public QWidget, public platform::QtFileDialogHook {
    Q_OBJECT
public:
    static constexpr int helpContext = 21;      // F1 on the page and the toolbar's help button
    static constexpr int menuHelpContext = 45;  // the help item of the context menu
    static constexpr int previewPeriodMs = 333;
    static constexpr int slideshowWatchPeriodMs = 333;
    static constexpr int dialogPreviewWidth = 250;  // the preview pane beside the add-files dialog's list
    static constexpr int dialogPreviewHeight = 225;
    // From this many files chosen at once, attaching them shows the wait window.
    static constexpr std::size_t manyFilesToAttach = 500;
    // List items made between two turns of the window's events.
    static constexpr std::size_t attachSlice = 2000;

    // The page edits the shown dive and marks logbook modified, switches the icon size kept in
    // view, reads the print fonts, the slideshow delay and whether help exists, posts its requests
    // to requests and prints through print. All of them belong to the caller and outlive the page.
    TabForm4(const common::Texts& texts, common::LogbookState& logbook, common::TreeViewSettings& view,
             const common::PrintFonts& fonts, const common::ProgramSettings& program,
             common::RequestSink& requests, common::PrintRunner print, QWidget* parent = nullptr);
    ~TabForm4() override;

    // Operations of the main window.
    void ShowDive(logbook::DiveRecord* dive);
    void SetTexts();
    void StopSmallSlideshow(bool refreshToolbar);

    // Operations inside the page, public for the tests that drive it.
    void AttachFile(const std::string& path);
    void AddFileItem(const logbook::Attachment& attachment);
    // -1 for a negative position, 1 when the list has no item there or the item's attachment is
    // gone from the dive, 0 after the removal.
    int RemoveAttachmentAt(int position);
    void AddFiles();
    // Attaches the chosen files the dive has not got yet, refusing those whose paths the logbook
    // cannot hold; many under the wait window, the files looked at on a worker.
    void AttachChosen(const std::vector<std::string>& chosen);
    // Tells the user that the file at path is not attached: the logbook cannot hold its path.
    void RefuseAttachment(const std::string& path);
    void RemoveSelected();
    void ToggleIconSize();
    void UpdateToolbar();
    // Previews the file at position; a picture comes off the window's thread, and previewed runs
    // once it is shown (at once for anything else).
    void PreviewItem(int position, const std::function<void()>& previewed = {});
    void OpenSelectedFile();
    void PrintFileList();
    // The picture is decoded at the screen's size off the window's thread; done runs with the
    // outcome once the wallpaper was set or refused.
    void SetAsWallpaper(const std::string& path, const std::function<void(bool set)>& done);
    void SetSelectedAsWallpaper();
    void StartSlideshow();
    void ToggleSmallSlideshow();
    // kind 1: the tool tip of toolbar button id; kind 2: run command id.
    QString RunFileCommand(int id, int kind);
    void OnListChange();
    void OnPreviewTimer();
    void OnSlideshowTimer();
    void OnSlideshowWatchTimer();
    void OnSmallSlideshowTimer();
    void OnInitPopupMenu();
    void OnHelp(int context);
    // The preview pane of the add-files dialog.
    void OnFileDialogInit(QFileDialog& dialog) override;
    void OnFileDialogSelChange(QFileDialog& dialog, const QString& path) override;

    int firstSelected() const;  // the lowest selected list position, -1 with none
    bool selectionShowable() const;
    QAction* popupItem(int id) const;      // 10000-10003, 10005-10007, 10009
    QAction* toolbarButton(int id) const;  // 100-103, 105-107, 109

    // Controls, named as in the dialog template.
    QMenu* popupMenu = nullptr;
    QListWidget* lv_1 = nullptr;
    QLabel* label_1 = nullptr;
    QFrame* frame_1 = nullptr;
    QLabel* pictb_1 = nullptr;
    QTextEdit* rtb_1 = nullptr;
    QLabel* label_fastview = nullptr;
    QLineEdit* textb_filelocation = nullptr;
    Form_slideshow* slideshowWindow = nullptr;
    QTimer* slideshowTimer = nullptr;
    QTimer* slideshowWatchTimer = nullptr;
    QTimer* previewTimer = nullptr;
    QToolBar* toolb_files = nullptr;
    QTimer* smallSlideshowTimer = nullptr;
    // The add-files dialog's preview controls: they live in the dialog and go with it.
    QPointer<QFrame> dialogFrame;
    QPointer<QLabel> dialogPicture;
    QPointer<QTextEdit> dialogRichText;
    QPointer<QLabel> dialogLabel;
    // Pictures are decoded off the window's thread: one decoder for each place that shows them.
    common::PictureDecoder* previewDecoder = nullptr;
    common::PictureDecoder* dialogDecoder = nullptr;
    common::PictureDecoder* slideshowDecoder = nullptr;
    common::PictureDecoder* wallpaperDecoder = nullptr;
    // The desktop's wallpaper tool runs off the window's thread too (it may take its 10 s).
    common::BackgroundWork* wallpaperWork = nullptr;

    logbook::DiveRecord* dive = nullptr;
    std::string lastFolder;  // of the last file chosen; empty before the first
    int slideshowCount = 0;
    int slideshowIndex = 0;
    int smallSlideshowItem = -1;
    bool slideshowBusy = false;
    bool previewPending = false;
    bool previewBusy = false;
    bool smallSlideshowBusy = false;
    bool smallSlideshowRunning = false;

    // How the wallpaper tools run; tests put a recorder here.
    platform::ToolRunner wallpaperTools = [](const std::vector<std::string>& a, std::string* o) {
        return platform::runTool(a, o);
    };

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createControls();
    void createCommands();
    void runCommand(int id, bool fromMenu);
    QListWidgetItem* itemAt(int position) const;
    const logbook::Attachment* attachmentOf(const QListWidgetItem* item) const;
    void applyIconSize();
    // Decodes the slideshow's next picture, from slideshowIndex on, trying at most tries items.
    void loadNextSlide(int tries);
    void finishWallpaper(const QImage& picture, const std::string& target, platform::Desktop desktop,
                         const std::function<void(bool set)>& done);

    std::map<int, QAction*> popupItems_;
    std::map<int, QAction*> toolbarButtons_;
    QString langText(const char* key) const;
    const common::Texts& texts_;
    common::LogbookState& logbook_;
    common::TreeViewSettings& view_;
    const common::PrintFonts& fonts_;
    const common::ProgramSettings& program_;
    common::RequestSink& requests_;
    common::PrintRunner print_;  // the print job of the main window
};
