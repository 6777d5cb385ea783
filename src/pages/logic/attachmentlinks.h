// Links from profile samples to a dive's attached files: the names the link dialog lists, the item
// a sample already points to, and the file a linked sample opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logbook/diverecord.h"

namespace pages {

// The file name with its extension, without the folder; paths written on Windows use backslashes.
std::string attachmentDisplayName(const std::string& path);

// Position in the dive's attachments of the one the sample points to; nothing without a link or
// when no attachment has the linked id.
std::optional<std::size_t> linkedAttachmentIndex(const logbook::DiveRecord& dive,
                                                 const logbook::ProfileSample& sample);

// The path the sample at cursorIndex (1-based) is linked to; nothing when there is no such sample,
// no link, no attachment with that id or an empty path.
std::optional<std::string> linkedAttachmentPath(const logbook::DiveRecord& dive, int cursorIndex);

}  // namespace pages
