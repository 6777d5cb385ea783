#include "platform/dialogservice.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Until a service is installed every question is a programming error: say so loudly rather than
// hang on a window nobody sees.
class NoDialogs final : public DialogService {
public:
    MessageAnswer message(const MessageRequest& request) override {
        std::fprintf(stderr, "unexpected message box: %s / %s\n", request.titleKey.c_str(),
                     request.textKey.c_str());
        std::abort();
    }
    std::optional<std::string> chooseFile(const FileRequest&) override { std::abort(); }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { std::abort(); }
    std::optional<RgbColour> chooseColour(const RgbColour&, const std::string&) override { std::abort(); }
    std::optional<std::string> chooseFont(const std::string&) override { std::abort(); }
};

NoDialogs noDialogs;
DialogService* current = &noDialogs;

}  // namespace

DialogService& dialogs() {
    return *current;
}

void setDialogService(DialogService* service) {
    current = service ? service : &noDialogs;
}

}  // namespace platform
