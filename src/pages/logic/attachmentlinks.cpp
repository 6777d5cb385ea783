/*
 * Resolves a profile sample's link to the dive's attachment list, giving its position and then its
 * path, and trims a path to the name shown for it. The path lookup goes from the sample at the
 * cursor through linkedAttachmentIndex, so both treat an attachmentId of 0 as no link.
 */
#include "pages/logic/attachmentlinks.h"

#include "common/profilemath.h"

namespace pages {

std::string attachmentDisplayName(const std::string& path) {
    // Both separators are searched together, so the last of either kind counts: "C:\a/b.jpg" gives
    // "b.jpg", and a path without one comes back whole.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::size_t> linkedAttachmentIndex(const logbook::DiveRecord& dive,
                                                 const logbook::ProfileSample& sample) {
    if (sample.attachmentId == 0) return std::nullopt;
    for (std::size_t i = 0; i < dive.attachments.size(); ++i)
        if (dive.attachments[i].id == sample.attachmentId) return i;
    return std::nullopt;
}

std::optional<std::string> linkedAttachmentPath(const logbook::DiveRecord& dive, int cursorIndex) {
    const logbook::ProfileSample* sample = common::GetSample(dive.samples, cursorIndex);
    if (!sample) return std::nullopt;
    const std::optional<std::size_t> index = linkedAttachmentIndex(dive, *sample);
    if (!index || dive.attachments[*index].path.empty()) return std::nullopt;
    return dive.attachments[*index].path;
}

}  // namespace pages
