// The logbook file (.LGB): a 24-byte signature, a version word (format in bits 0-15, bit 17 set
// when the rest goes through compressed blocks), the header and then every dive of the list,
// deleted ones included. Reading trusts nothing in the file: a damaged record is dropped and the
// reader looks for the next one at every byte after its start (in a packed logbook, after a block
// that cannot be framed, from the next block that expands whole); what is sound is kept, and the
// report says whether the file was read whole. Saving writes a new file beside the old one and only then
// turns the old one into the ".BAK" backup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/divelist.h"
#include "logbook/logbookheader.h"

namespace logbook {

class ByteReader;
class ByteWriter;

inline constexpr std::string_view logbookSignature{"Pelagordin logbook file\x1a", 24};
inline constexpr std::uint32_t logbookCompressedBit = 0x20000;
inline constexpr std::uint32_t diveRecordMagic = 0x89ABCDEF;

enum LoadResult : int {
    LoadOk = 0,
    LoadCannotOpen = 1,
    LoadNotALogbook = 2,  // wrong signature, or a header cut off or damaged
    LoadNewerFormat = 3,
};

enum SaveResult : int {
    SaveOk = 0,
    SaveFailed = 1,       // nothing was replaced: the previous file and its backup are as they were
    SaveTextTooLong = 2,  // the same; a text does not fit a packed block (SaveReport::tooLong)
    SaveStopped = 3,      // the same; the write was stopped on request before the file took it
};

struct LoadReport {
    int format = 0;
    bool compressed = false;
    bool identityRenewed = false;  // a file older than format 4 got a new identity: save it
    int loaded = 0;                // dives that went into the list
    int refused = 0;               // sound records the list refused (overlap)
    // Records dropped as damaged or cut off, blocks lost, and dives dropped as the damaged one of
    // dives of the file that overlap (or as having taken the records behind them by a damaged count).
    int damaged = 0;
    bool headerDamaged = false;  // the header did not read (in a packed logbook, it may have been
                                 // lost with its block): the header passed in is kept, with a new
                                 // identity
    int skipped = 0;             // stretches of bytes where a record should start and none did
    int clashing = 0;            // of refused: records refused as overlapping a dive of this file
                                 // (when neither of the two shows itself the damaged one)
    // Every dive the header counts was read, and nothing was dropped, refused as overlapping
    // another dive of the file, or passed over.
    bool complete = false;
    // The read stopped on request before the end: the header passed in is kept, the dives read so
    // far are in the list, and the file counts as not read whole.
    bool stopped = false;
};

struct LoadCallbacks {
    // A dive that went into the list; selected when it is the dive that was selected on saving.
    // Told once the read has ended (or stopped), in the order the dives were read: until then a
    // dive may yet leave the list as damaged.
    std::function<void(DiveRecord&, bool selected)> diveAdded;
    // Percent of the header's dive count read so far.
    std::function<void(int percent)> progress;
    // Asked before each record and during a search for the next block, on the reading thread:
    // true stops the read (LoadReport::stopped).
    std::function<bool()> stopped;
};

// Reads the file at path into header and dives (merging into what the list holds). The header is
// replaced only when it was read whole.
[[nodiscard]] LoadResult loadLogbook(const std::string& path, LogbookHeader& header, DiveList& dives,
                                     LoadReport& report, const LoadCallbacks& callbacks = {});

// Whether the file at path opens as a logbook (its signature, format and header), without reading
// a dive: LoadOk, or the reason loadLogbook() would refuse it.
[[nodiscard]] LoadResult checkLogbook(const std::string& path);

// Whether the file at path reads whole as a logbook: it opens, and every dive its header counts is
// read without damage.
[[nodiscard]] bool logbookReadsWhole(const std::string& path);

// The same from bytes in memory.
[[nodiscard]] LoadResult loadLogbook(ByteReader& in, LogbookHeader& header, DiveList& dives,
                                     LoadReport& report, const LoadCallbacks& callbacks = {});

// A text that a packed logbook cannot hold: a packed item never spans blocks.
struct TooLongText {
    std::uint32_t diveStart = 0;  // start of the dive holding it; 0 for the header
    std::string field;            // the record's field name ("comment", "note", ...)
    std::size_t bytes = 0;        // its length in the file's code page
    std::size_t limit = 0;        // the most a packed text may hold
};

struct SaveReport {
    // Saved: the new file is in place but the old one could not become ".BAK". Failed: a logbook
    // with several names was not written, since its backup (backupPath) could not be made whole.
    bool backupFailed = false;
    std::string backupPath;
    // Saved: the previous contents were kept under this name of the logbook's own, since its
    // ".BAK" is not its own to replace (the backup of another logbook of the same stem beside it,
    // or a file another running program works on as its logbook).
    std::string backupAside;
    // Failed while a logbook with several names was overwritten: it may be torn, and this file
    // beside it holds the new contents whole.
    std::string keptCopy;
    int error = 0;               // errno of the failed step (0 when a text was too long)
    bool folderRefused = false;  // the logbook's folder lets no new file be made in it
    TooLongText tooLong;         // set with SaveTextTooLong
};

// Saving goes through the platform writer (platform/replacefile.h): a temporary file beside the
// logbook with the previous file's mode and group, a second name for the previous file, the rename
// over the path and then the second name over the ".BAK"; the folder is synced last. The path
// always names a whole logbook; a failure before the rename changes nothing on disk. A logbook the
// user may not write is not replaced.

// Writes header and dives to path; the header's dive count is taken from the list.
[[nodiscard]] SaveResult saveLogbook(const std::string& path, const LogbookHeader& header,
                                     const DiveList& dives, bool packed, SaveReport& report,
                                     const std::function<void(int percent)>& progress = {});

// The two halves of saveLogbook, for a save whose write runs on another thread than the one that
// owns the dives. The file's bytes built in memory: SaveOk, or SaveTextTooLong (report.tooLong).
// The memory bytes holds on entry is reused for them.
[[nodiscard]] SaveResult encodeLogbook(const LogbookHeader& header, const DiveList& dives, bool packed,
                                       std::vector<std::uint8_t>& bytes, SaveReport& report,
                                       const std::function<void(int percent)>& progress = {});
// The room in memory encodeLogbook and encodeLogbookItems take for these dives.
std::size_t encodedSizeOf(const LogbookHeader& header, const DiveList& dives, bool packed);
// As encodeLogbook, but a packed logbook's blocks are left uncoded (each its u16 item count and its
// items), for codeLogbookBlocks to code on another thread: the two give encodeLogbook's bytes. The
// blocks are split where they would be, so a text too long is found here.
[[nodiscard]] SaveResult encodeLogbookItems(const LogbookHeader& header, const DiveList& dives, bool packed,
                                            std::vector<std::uint8_t>& bytes, SaveReport& report,
                                            const std::function<void(int percent)>& progress = {});
std::vector<std::uint8_t> codeLogbookBlocks(const std::vector<std::uint8_t>& items);
// Writes the bytes of encodeLogbook to path as saveLogbook does; touches nothing but the files.
// stopped (when set) is asked between chunks of the write and once more before the new file takes
// the path: true ends the write there with SaveStopped, the temporary file removed.
[[nodiscard]] SaveResult writeLogbookFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                          SaveReport& report, const std::function<bool()>& stopped = {});

// The same into any writer; false when a write failed or an item did not fit a block (a text:
// then named in tooLong when given).
[[nodiscard]] bool writeLogbook(ByteWriter& out, const LogbookHeader& header, const DiveList& dives,
                                bool packed, const std::function<void(int percent)>& progress = {},
                                TooLongText* tooLong = nullptr);

// Whether the file at path begins with the logbook signature (read through the platform reader).
bool startsAsLogbook(const std::string& path);

// The backup name of a logbook: its extension replaced by backupExtension.
inline constexpr const char* backupExtension = ".BAK";
std::string backupPath(const std::string& path);
// Settles the second names a save of the logbook at path killed between its renames left, as its
// next save would: the previous contents become only a backup that is the logbook's own.
void settleLeftSecondNames(const std::string& path);

// A new identity for a logbook: time, computer, system and user.
std::string makeLogbookId();

}  // namespace logbook
