// The dialog service that shows real Qt windows.
#pragma once

#include "platform/dialogservice.h"

class QFileDialog;
class QString;
class QWidget;

namespace platform {

// The hook the real open dialog of several files calls: once the dialog is built and before it is
// shown, and each time its current file changes (path empty when none is current).
class QtFileDialogHook : public FileDialogHook {
public:
    virtual void OnFileDialogInit(QFileDialog& dialog) = 0;
    virtual void OnFileDialogSelChange(QFileDialog& dialog, const QString& path) = 0;
};

class QtDialogService final : public DialogService {
public:
    // Dialogs are shown over the parent (the main window once it exists).
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> chooseFile(const FileRequest& request) override;
    std::optional<std::vector<std::string>> chooseFiles(const FileRequest& request) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    std::optional<RgbColour> chooseColour(const RgbColour& initial, const std::string& title) override;
    std::optional<std::string> chooseFont(const std::string& initial) override;

protected:
    MessageAnswer showMessage(const MessageRequest& request) override;

private:
    QWidget* parent_ = nullptr;
};

}  // namespace platform
