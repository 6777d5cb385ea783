#include "app/logic/importworkflow.h"

#include <atomic>
#include <span>
#include <string_view>

#include "exchange/logic/aladinconvert.h"
#include "exchange/logic/arwfile.h"
#include "exchange/logic/datatrak.h"
#include "logbook/diverecord.h"
#include "platform/filepath.h"
#include "platform/replacefile.h"

namespace importflow {

Outcome importImage(common::LogbookState& state, exchange::AladinImage image, int source,
                    const Questions& questions) {
    Outcome out;
    const exchange::NewDivePresets presets{state.presetSuit, state.presetTank, state.presetStartPressure,
                                           state.presetBuddies};
    exchange::AladinImportHooks hooks;
    hooks.askOtherComputer = questions.askOtherComputer;
    hooks.progress = questions.progress;
    if (questions.presentTime) hooks.presentTime = questions.presentTime();
    exchange::AladinImportOutcome outcome;
    const exchange::AladinImportResult result =
        exchange::importAladinImage(image, source, state.dives, state.computer, presets, hooks, outcome);
    if (result == exchange::AladinImportResult::Damaged) {
        out.result = Result::Damaged;
        return out;
    }
    if (result == exchange::AladinImportResult::ClockWrong) {
        out.result = Result::ClockWrong;
        return out;
    }
    if (result == exchange::AladinImportResult::Abandoned) {
        out.result = Result::Abandoned;
        return out;
    }
    out.report = outcome.report;
    out.newestInserted = outcome.newestInserted;
    out.computerChanged = outcome.computerAdopted;
    state.recountDives();
    // A new computer adopted, or dives marked by it, are changes of the logbook as much as new dives.
    if (outcome.report.accepted > 0 || outcome.serialChanged || outcome.matchesChanged) {
        state.markLogbookModified();
    }
    return out;
}

Outcome importArwFile(common::LogbookState& state, const std::string& path, const Questions& questions) {
    Outcome out;
    exchange::RxBuffer buffer;
    switch (exchange::readArwFile(path, buffer, &out.refusal)) {
        case exchange::ARW_CANNOT_OPEN:
            out.result = Result::CannotRead;
            return out;
        case exchange::ARW_DAMAGED:
            // A file too short to hold a whole image fails like a wrong checksum.
            out.result = Result::Damaged;
            return out;
        case exchange::ARW_OK:
            break;
    }
    return importImage(state,
                       exchange::AladinImage(buffer.data() + aladin::imageOffset, aladin::convertedSize),
                       logbook::SourceRawImage, questions);
}

namespace {

// A file opened for reading as the import's source.
class StreamSource final : public exchange::ByteSource {
public:
    explicit StreamSource(platform::FileStream& file) : file_(file) {}
    std::size_t read(std::uint8_t* into, std::size_t size) override { return file_.read(into, size); }

private:
    platform::FileStream& file_;
};

Outcome importDataTrakFrom(exchange::ByteSource& source, common::LogbookState& state,
                           const Questions& questions) {
    exchange::DataTrakImportHooks hooks;
    hooks.acceptOldKind = questions.acceptOldKind;
    hooks.askOtherComputer = questions.askOtherComputer;
    hooks.inserted = [&](logbook::DiveRecord& dive, bool last) {
        if (questions.inserted) questions.inserted(dive, last);
        state.markLogbookModified();
    };
    hooks.progress = questions.progress;
    hooks.cancelled = questions.cancelled;

    exchange::DataTrakImportOutcome outcome;
    const exchange::DataTrakImportResult result = exchange::importDataTrak(
        source, state.dives, state.computer.serial, state.presetStartPressure, hooks, outcome);
    Outcome out;
    switch (result) {
        case exchange::DataTrakImportResult::WrongKind:
            out.result = Result::WrongKind;
            return out;
        case exchange::DataTrakImportResult::Declined:
            out.result = Result::Declined;
            return out;
        case exchange::DataTrakImportResult::Abandoned:
            out.result = Result::Abandoned;
            return out;
        case exchange::DataTrakImportResult::NoMemory:
            out.result = Result::NoMemory;
            break;
        case exchange::DataTrakImportResult::Imported:
            break;
    }
    out.report = outcome.report;
    out.computerChanged = outcome.serialChanged;
    out.correctedPressures = outcome.correctedPressures;
    // The serial adopted, or dives marked by it, change the logbook as much as new dives do.
    if (outcome.serialChanged || outcome.matchesChanged) state.markLogbookModified();
    state.recountDives();
    return out;
}

}  // namespace

Outcome importDataTrak(platform::FileStream& file, common::LogbookState& state, const Questions& questions) {
    StreamSource source(file);
    return importDataTrakFrom(source, state, questions);
}

Outcome importDataTrak(const std::vector<std::uint8_t>& bytes, common::LogbookState& state,
                       const Questions& questions) {
    exchange::SpanSource source(bytes);
    return importDataTrakFrom(source, state, questions);
}

namespace {

// How many download() calls are inside their module's part (one, or none: one download at a time).
std::atomic<int> modulesCalled{0};

}  // namespace

bool insideModuleCall() {
    return modulesCalled.load() > 0;
}

DownloadOutcome download(common::LogbookState& state, const common::PluginList& plugins,
                         const exchange::DownloadRequest& request, const Questions& questions) {
    DownloadOutcome out;
    exchange::RxBuffer buffer;
    ++modulesCalled;
    out.download = exchange::runPluginDownload(plugins, request, buffer, out.modulePath, &out.refusal);
    --modulesCalled;
    if (out.download == exchange::DownloadOutcome::Received) {
        out.import = importImage(
            state, exchange::AladinImage(buffer.data() + aladin::imageOffset, aladin::convertedSize),
            logbook::SourcePlugin, questions);
    }
    return out;
}

const char* exportRefusalKey(const common::LogbookState& state) {
    if (state.logbookReadOnly) return "MAINFORM_STR228";
    if (state.shownCount == 0) return "MAINFORM_STR202";
    return nullptr;
}

std::string withLogExtension(const std::string& path) {
    return platform::hasExtension(path) ? path : path + ".LOG";
}

ExportCheck checkExport(const std::vector<const logbook::DiveRecord*>& dives, std::int32_t computerSerial,
                        const std::function<bool()>& cancelled) {
    ExportCheck check;
    // The header counts the dives in 16 bits: more would come back as a wrong number of dives.
    if (dives.size() > exchange::dataTrakMaxDives) {
        check.tooMany = true;
        return check;
    }
    // Texts the file cannot keep as they are would change in silence: the user decides first.
    check.changedTexts = exchange::dataTrakTextsChanged(dives);
    if (cancelled && cancelled()) {
        check.stopped = true;
        return check;
    }
    // So would values outside what the file's fields hold, the hour the clocks go back, and the
    // dives of other computers than the one the file names.
    check.lostValues = exchange::dataTrakValuesLost(dives, computerSerial);
    if (cancelled && cancelled()) check.stopped = true;
    return check;
}

ExportOutcome::Result askExport(const ExportCheck& check, const ExportQuestions& questions) {
    if (check.tooMany) return ExportOutcome::TooMany;
    if (check.stopped) return ExportOutcome::Cancelled;
    const std::vector<std::size_t>& changed = check.changedTexts;
    if (!changed.empty() && questions.writeChangedTexts &&
        !questions.writeChangedTexts(static_cast<int>(changed.size()), static_cast<int>(changed.front() + 1)))
        return ExportOutcome::Declined;
    if (!check.lostValues.empty() && questions.writeLostValues &&
        !questions.writeLostValues(check.lostValues))
        return ExportOutcome::Declined;
    return ExportOutcome::Written;
}

ExportOutcome writeExport(const std::vector<const logbook::DiveRecord*>& dives, std::int32_t computerSerial,
                          const std::string& path, const ExportQuestions& questions,
                          const ExportWriter& writer) {
    ExportOutcome out;
    const std::vector<std::uint8_t> bytes =
        exchange::exportDataTrak(dives, computerSerial, questions.progress, questions.cancelled);
    // A Cancel that came after the last record was asked for still finds the file as it was.
    if (bytes.empty() || (questions.cancelled && questions.cancelled())) {
        out.result = ExportOutcome::Cancelled;
        return out;
    }
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const platform::ReplaceResult written = writer ? writer(path, view) : platform::replaceFile(path, view);
    if (!written) {
        out.result = ExportOutcome::WriteFailed;
        out.error = written.error;
    }
    // No backup is asked for, so a written file never reports a failed one.
    return out;
}

ExportOutcome exportDataTrak(const std::vector<const logbook::DiveRecord*>& dives,
                             std::int32_t computerSerial, const std::string& path,
                             const ExportQuestions& questions) {
    ExportOutcome out;
    out.result = askExport(checkExport(dives, computerSerial), questions);
    if (out.result != ExportOutcome::Written) return out;
    return writeExport(dives, computerSerial, path, questions);
}

}  // namespace importflow
