// Dives brought into the open logbook from outside (a saved raw image, an image the download
// plug-in read from the dive computer, a DataTrak logbook file) and the tree's dives written out
// as a DataTrak file. One place offers the converted dives to the list, keeps the report of what
// was read, accepted and rejected, recounts the list and marks the logbook modified. The window
// asks the questions, shows the progress and turns the outcome into its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/logbookstate.h"
#include "common/pluginlist.h"
#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/datatrak.h"
#include "exchange/logic/importreport.h"
#include "exchange/logic/pluginhost.h"
#include "platform/clock.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace logbook {
struct DiveRecord;
}

namespace importflow {

// What an import asks the user and tells of its progress; each may be empty.
struct Questions {
    // Asked when the computer of the dives is not the logbook's; a ComputerMatch value (0 when
    // empty). 4 abandons the import.
    std::function<int()> askOtherComputer;
    // DataTrak files of the old kind are read only when this answers true (never when empty).
    std::function<bool()> acceptOldKind;
    // DataTrak: each dive as it joins the list; last for the record that reached the file's count.
    std::function<void(logbook::DiveRecord& dive, bool last)> inserted;
    // The share of the work done, 0..100.
    std::function<void(int percent)> progress;
    // The PC's clock now: an image stamped after it was stamped by a wrong clock. Empty: not checked.
    std::function<std::time_t()> presentTime = platform::now;
    // DataTrak: asked before each record; true stops the reading, the dives taken before stay.
    std::function<bool()> cancelled;
};

enum class Result {
    Imported,    // the report tells what came in
    CannotRead,  // the file was not read (refusal says why): nothing changed
    Damaged,     // a raw image too short or with a wrong sum, or one that cannot be walked
    ClockWrong,  // an image stamped by a PC clock that was wrong: nothing changed
    WrongKind,   // not a DataTrak logbook file
    Declined,    // an old-kind DataTrak file the user chose not to read
    NoMemory,    // DataTrak: memory ran out part way; the dives taken before stay (see report)
    Abandoned,   // the other-computer question was answered 4
};

struct Outcome {
    Result result = Result::Imported;
    platform::ReadResult refusal;  // why the file was not read (CannotRead)
    exchange::ImportReport report;
    // The inserted dive of the image's newest entry, owned by the list (raw images only).
    const logbook::DiveRecord* newestInserted = nullptr;
    // The logbook's computer values changed (what the status bar shows of it).
    bool computerChanged = false;
    // DataTrak: start pressures raised so that the end pressure is not negative.
    int correctedPressures = 0;
};

// A 2044-byte memory image with the sum and time stamp after it into the logbook; source is
// logbook::SourcePlugin or logbook::SourceRawImage.
Outcome importImage(common::LogbookState& state, exchange::AladinImage image, int source,
                    const Questions& questions);

// A saved raw image (".ARW") into the logbook.
Outcome importArwFile(common::LogbookState& state, const std::string& path, const Questions& questions);

// A DataTrak logbook file into the logbook, read as it is converted (file: opened, nothing read
// yet): its header first, so that a file of another kind is refused at once, then its records.
Outcome importDataTrak(platform::FileStream& file, common::LogbookState& state, const Questions& questions);

// The bytes of a DataTrak logbook file into the logbook.
Outcome importDataTrak(const std::vector<std::uint8_t>& bytes, common::LogbookState& state,
                       const Questions& questions);

struct DownloadOutcome {
    exchange::DownloadOutcome download = exchange::DownloadOutcome::NoPlugin;
    std::string modulePath;      // the chosen entry's module (for the message of a failed load)
    exchange::ModuleId refusal;  // what the module did when it was asked for its id (Refused)
    Outcome import;              // when the download received an image
};

// Runs the chosen plug-in's download and imports a good image as downloaded dives. The download
// does not save the logbook.
DownloadOutcome download(common::LogbookState& state, const common::PluginList& plugins,
                         const exchange::DownloadRequest& request, const Questions& questions);

// Whether the thread that runs download() is inside the module's part of it just now (loading,
// asking and driving the module), where it changes no dive: read from any thread, for a module
// that ends the process from a thread of its own meanwhile.
bool insideModuleCall();

// Why the open logbook cannot be exported; nullptr when it can. The key of the message.
const char* exportRefusalKey(const common::LogbookState& state);

// The path with ".LOG" added when it names no extension.
std::string withLogExtension(const std::string& path);

struct ExportOutcome {
    // TooMany: more dives than the file's count holds; nothing was written. Cancelled: the user
    // stopped it; nothing was written.
    enum Result { Written, Declined, WriteFailed, TooMany, Cancelled };
    Result result = Written;
    int error = 0;  // errno of the failed write
};

struct ExportQuestions {
    // count dives have a text the file cannot keep as it is, the first at 1-based position first;
    // true writes them changed. Without it the dives are written changed.
    std::function<bool(int count, int first)> writeChangedTexts;
    // Dives hold values the file cannot keep (each dive and what it loses, exchange::DataTrakLoss
    // bits); true writes them changed. Without it they are written changed.
    std::function<bool(const std::vector<exchange::DataTrakLosses>& losses)> writeLostValues;
    std::function<void(int percent)> progress;
    // Asked while the records are built: true stops the export before anything is written.
    std::function<bool()> cancelled;
};

// Writes the file: platform::replaceFile, unless a caller puts another in its place.
using ExportWriter = std::function<platform::ReplaceResult(const std::string& path, std::string_view bytes)>;

// What the export must ask the user before it writes. The checks only read the dives, so they may
// run on a worker while the dives stay as they are; the questions are asked where the user is.
struct ExportCheck {
    bool tooMany = false;  // more dives than the file's count holds: nothing more was checked
    bool stopped = false;  // cancelled answered true between the checks
    std::vector<std::size_t> changedTexts;
    std::vector<exchange::DataTrakLosses> lostValues;
};
ExportCheck checkExport(const std::vector<const logbook::DiveRecord*>& dives, std::int32_t computerSerial,
                        const std::function<bool()>& cancelled = {});

// Asks the questions the check calls for: Written when the export goes on, else TooMany or Declined.
ExportOutcome::Result askExport(const ExportCheck& check, const ExportQuestions& questions);

// Builds the file's bytes and writes them (the second half of the export, once the user agreed);
// only progress and cancelled of the questions are used, and may be called on a worker. A cancel
// after the last record still writes nothing.
ExportOutcome writeExport(const std::vector<const logbook::DiveRecord*>& dives, std::int32_t computerSerial,
                          const std::string& path, const ExportQuestions& questions,
                          const ExportWriter& writer = {});

// Writes the dives, in their order, as a DataTrak file at path through the platform writer, which
// refuses a file the user may not write rather than replacing it: the check, the questions and the
// write in one.
ExportOutcome exportDataTrak(const std::vector<const logbook::DiveRecord*>& dives,
                             std::int32_t computerSerial, const std::string& path,
                             const ExportQuestions& questions);

}  // namespace importflow
