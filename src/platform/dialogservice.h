// Every message box and common dialog of the program goes through one service: the program
// installs the one that shows real windows, tests install one that answers from a script. Nothing
// here knows about windows; the service is not owned by the caller.
#pragma once

#include <cstddef>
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

// The waits of the window's thread (a load, a save, a slice of work), as the layer that runs them
// tells the service once one has begun. A box opened inside a wait runs a loop of its own there: the
// timers and requests the wait holds back would run in it, and the wait, its work done, would not
// end until the user closed the box.
class WaitGate {
public:
    virtual ~WaitGate() = default;
    // True while the window's thread is inside a wait.
    virtual bool insideWait() const = 0;
    // Runs call once the outermost wait has ended, from a posted call of its own.
    virtual void afterWaits(std::function<void()> call) = 0;
};

// Not owned; it outlives every box (nothing: no waits are known).
void setWaitGate(WaitGate* gate);

class DialogService {
public:
    virtual ~DialogService() = default;

    // Outside the waits the box is shown at once. Inside one, a box that only tells (its one
    // button OK) is held and answers OK at once; the boxes held are shown one after another, in
    // the order asked, once the outermost wait has ended (one outdated by then is not shown, so
    // its outdated must stay callable until then). A question asked inside a wait is a programming
    // error: questionInsideWait reports it, and it is shown all the same, as its answer is needed.
    MessageAnswer message(const MessageRequest& request);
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

protected:
    // Shows the box now and returns its answer.
    virtual MessageAnswer showMessage(const MessageRequest& request) = 0;
    // The program notes it on the error output; tests fail.
    virtual void questionInsideWait(const MessageRequest& request);
};

// The service in force; never null once the program or a test has installed one.
DialogService& dialogs();
// The boxes held for the service in force go with it.
void setDialogService(DialogService* service);
// Boxes held by the waits and not yet shown.
std::size_t messagesHeld();

}  // namespace platform
