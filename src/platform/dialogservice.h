// Every message box and common dialog of the program goes through one service: the program
// installs the one that shows real windows, tests install one that answers from a script. Nothing
// here knows about windows; the service is not owned by the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Stop, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    std::string titleKey;  // language key of the title, when it came from one (tests match on it)
    std::string textKey;   // language key of the text, likewise
    std::string title;     // what the user reads
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageAnswer defaultAnswer = MessageAnswer::Ok;
    // A box that tells of something a later event may put right (a failed automatic save that a
    // later one mends): asked now and then while the box is open; once true, the box closes by
    // itself, as if answered with its default.
    std::function<bool()> outdated{};
};

// What a caller adds to the open dialog of several files (a preview beside the list). The service
// that shows real windows knows the kind of hook it can call; others leave it alone.
class FileDialogHook {
public:
    virtual ~FileDialogHook() = default;
};

struct FileRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    std::string title;
    std::string folder;  // start folder
    std::string fileName;
    std::string filter;              // Qt-style "Logbooks (*.LGB);;All files (*)"
    bool mustExist = true;           // an Open dialog accepts only a file that exists
    FileDialogHook* hook = nullptr;  // not owned; outlives the dialog
};

struct RgbColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // The chosen file's path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    // Several existing files to open, in the dialog's order, or nothing when cancelled. A service
    // that offers one file at a time answers through chooseFile.
    virtual std::optional<std::vector<std::string>> chooseFiles(const FileRequest& request) {
        std::optional<std::string> one = chooseFile(request);
        if (!one) return std::nullopt;
        return std::vector<std::string>{std::move(*one)};
    }
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& startFolder) = 0;
    virtual std::optional<RgbColour> chooseColour(const RgbColour& initial, const std::string& title) = 0;
    // A font description text ("10.Arial.Italic"), or nothing when cancelled.
    virtual std::optional<std::string> chooseFont(const std::string& initial) = 0;
};

// The service in force; never null once the program or a test has installed one.
DialogService& dialogs();
void setDialogService(DialogService* service);

}  // namespace platform
