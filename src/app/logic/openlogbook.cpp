#include "app/logic/openlogbook.h"

#include <filesystem>
#include <system_error>

#include "platform/filepath.h"

namespace openlogbook {

std::string withLogbookExtension(const std::string& path) {
    return platform::hasExtension(path) ? path : path + ".LGB";
}

Choice choose(const std::string& chosen, const std::string& logbookPath) {
    Choice choice;
    if (platform::sameFile(chosen, logbookPath)) return choice;
    choice.path = withLogbookExtension(chosen);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(choice.path), error)) {
        choice.kind = Choice::New;
        return choice;
    }
    choice.refusal = logbook::checkLogbook(choice.path);
    choice.kind = choice.refusal == logbook::LoadOk ? Choice::Existing : Choice::Refused;
    return choice;
}

std::string commandLineLogbook(const std::string& argument) {
    if (argument.empty()) return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(argument), error);
    if (error) path = argument;
    const std::string named = path.lexically_normal().string();
    if (std::filesystem::exists(path, error)) return named;
    return withLogbookExtension(named);
}

const char* refusalKey(logbook::LoadResult refusal) {
    switch (refusal) {
        case logbook::LoadOk:
            return nullptr;
        case logbook::LoadCannotOpen:
            return "SOUND_STR003";
        case logbook::LoadNewerFormat:
            return "SOUND_STR005";
        default:
            return "SOUND_STR004";
    }
}

}  // namespace openlogbook
