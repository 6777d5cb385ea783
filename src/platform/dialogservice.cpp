#include "platform/dialogservice.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

namespace platform {

namespace {

// Until a service is installed every question is a programming error: say so loudly rather than
// hang on a window nobody sees.
class NoDialogs final : public DialogService {
public:
    std::optional<std::string> chooseFile(const FileRequest&) override { std::abort(); }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { std::abort(); }
    std::optional<RgbColour> chooseColour(const RgbColour&, const std::string&) override { std::abort(); }
    std::optional<std::string> chooseFont(const std::string&) override { std::abort(); }

protected:
    MessageAnswer showMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "unexpected message box: %s / %s\n", request.titleKey.c_str(),
                     request.textKey.c_str());
        std::abort();
    }
};

NoDialogs noDialogs;
DialogService* current = &noDialogs;
WaitGate* waitGate = nullptr;

// The boxes held by the waits, in the order asked. Window's thread only.
std::deque<MessageRequest> held;
bool showHeldPosted = false;
bool showingHeld = false;

// Outside every wait: the held boxes one after another, each once the one before is closed. A box
// held while one is open (by a wait that a call let through it ran) is shown in its turn.
void showHeld() {
    showHeldPosted = false;
    if (showingHeld) return;
    showingHeld = true;
    while (!held.empty()) {
        const MessageRequest request = std::move(held.front());
        held.pop_front();
        if (request.outdated && request.outdated()) continue;
        (void)dialogs().message(request);
    }
    showingHeld = false;
}

}  // namespace

void setWaitGate(WaitGate* gate) {
    waitGate = gate;
}

MessageAnswer DialogService::message(const MessageRequest& request) {
    if (!waitGate || !waitGate->insideWait()) return showMessage(request);
    if (request.buttons != MessageButtons::Ok) {
        questionInsideWait(request);
        return showMessage(request);
    }
    held.push_back(request);
    if (!showHeldPosted && !showingHeld) {
        showHeldPosted = true;
        waitGate->afterWaits(showHeld);
    }
    return MessageAnswer::Ok;
}

void DialogService::questionInsideWait(const MessageRequest& request) {
    std::fprintf(stderr, "a question asked inside a wait: %s / %s\n", request.titleKey.c_str(),
                 request.textKey.c_str());
}

DialogService& dialogs() {
    return *current;
}

void setDialogService(DialogService* service) {
    current = service ? service : &noDialogs;
    held.clear();
}

std::size_t messagesHeld() {
    return held.size();
}

}  // namespace platform
