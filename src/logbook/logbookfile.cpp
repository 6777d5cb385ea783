#include "logbook/logbookfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "logbook/bytestream.h"
#include "logbook/compressx.h"
#include "logbook/logbookfields.h"
#include "logbook/parallelblockcoder.h"
#include "platform/codepage.h"
#include "platform/filepath.h"
#include "platform/logbooklock.h"
#include "platform/programdir.h"
#include "platform/readfile.h"
#include "platform/replacefile.h"

namespace logbook {

static_assert(std::endian::native == std::endian::little, "the logbook file is little-endian");

namespace {

// A string count above this is checked against what the file still holds before anything is
// allocated for it.
constexpr std::int64_t trustedStringLength = 64 * 1024;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads fields through the block stream; the first failure (end of file, a block error, a damaged
// string count) makes every later read fail, so a record is read whole or not at all.
class FieldReader {
public:
    FieldReader(Compressx& cx, ByteReader& in, bool compressed) : cx_(cx), in_(in), compressed_(compressed) {}

    bool ok() const { return ok_; }
    bool damaged() const { return damaged_; }
    void restart() {
        ok_ = true;
        damaged_ = false;
    }

    template <class T>
    bool raw(T& value) {
        if (ok_ && !cx_.ReadItem(&value, sizeof value, in_, compressed_)) ok_ = false;
        return ok_;
    }

    void i32(const char*, std::int32_t& v) { raw(v); }
    void u32(const char*, std::uint32_t& v) { raw(v); }
    void f64(const char*, double& v) { raw(v); }
    void flag(const char*, bool& v) {
        std::uint8_t b = 0;
        if (raw(b)) v = b != 0;
    }
    void character(const char*, char& v) { raw(v); }
    void bytes(const char*, std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t wide = 0;
            if (raw(wide)) data[i] = static_cast<std::uint8_t>(wide);
        }
    }
    template <class Text>
    void text(const char*, Text& v) {
        std::int32_t n = 0;
        if (!raw(n)) return;
        if (n <= 0) {
            v.clear();
            return;
        }
        if (!deliverable(n)) {
            ok_ = false;
            damaged_ = true;
            return;
        }
        buffer_.resize(static_cast<std::size_t>(n));
        if (cx_.Read(buffer_.data(), 1, buffer_.size(), in_, compressed_) != buffer_.size()) {
            ok_ = false;
            return;
        }
        assignText(v, buffer_.data(), buffer_.size());
    }

    // The samples of a dive up to the one flagged last, each read as its fields would be; false
    // when one was cut off or damaged. Samples held whole in the bytes at hand are taken from them
    // directly.
    bool samples(std::vector<ProfileSample>& out, int format) {
        scratch_.clear();
        bool last = false;
        while (ok_ && !last) {
            ProfileSample& s = scratch_.emplace_back();
            if (!sampleAtOnce(s, last, format)) {
                flag("last", last);
                visitSample(*this, s, format);
            }
        }
        // The dive's array gets exactly the samples' size: no room to grow is kept for millions.
        out.assign(std::make_move_iterator(scratch_.begin()), std::make_move_iterator(scratch_.end()));
        return ok_;
    }

    bool hasSamples = false;
    bool hasAttachments = false;

private:
    // The text ends at the first zero byte.
    template <class Text>
    static void assignText(Text& v, const char* bytes, std::size_t n) {
        const std::string_view text(bytes,
                                    static_cast<std::size_t>(std::find(bytes, bytes + n, '\0') - bytes));
        if (isAscii(text)) {
            v = text;
        } else {
            v = platform::cp1250ToUtf8(text);
        }
    }

    // One sample from the bytes at hand when all of it is there: its "last" flag, depth, three
    // words, the note's count and bytes, the reserved flag and (format 5 on) the attachment id.
    bool sampleAtOnce(ProfileSample& s, bool& last, int format) {
        constexpr std::size_t head = 1 + 8 + 4 + 4 + 4 + 4;
        const std::size_t tail = 1 + (format >= 5 ? 4 : 0);
        const std::span<const std::uint8_t> at = cx_.Readable(in_, compressed_);
        if (at.size() < head + tail) return false;
        const std::uint8_t* p = at.data();
        std::int32_t n = 0;
        std::memcpy(&n, p + 21, sizeof n);
        const std::size_t noteBytes = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (noteBytes > at.size() - head - tail) return false;
        last = p[0] != 0;
        std::memcpy(&s.depth, p + 1, sizeof s.depth);
        std::memcpy(&s.eventBits, p + 9, sizeof s.eventBits);
        std::memcpy(&s.warningWord, p + 13, sizeof s.warningWord);
        std::memcpy(&s.extraByte, p + 17, sizeof s.extraByte);
        if (noteBytes > 0) assignText(s.note, reinterpret_cast<const char*>(p + head), noteBytes);
        p += head + noteBytes;
        s.reservedFlag = p[0] != 0;
        if (format >= 5) std::memcpy(&s.attachmentId, p + 1, sizeof s.attachmentId);
        cx_.Consume(head + noteBytes + tail, in_, compressed_);
        return true;
    }

public:
    void samplesFlag(DiveRecord&) { flag("samples", hasSamples); }
    void attachmentsFlag(DiveRecord&) { flag("attachments", hasAttachments); }

private:
    // A compressed item never spans blocks, so no string is longer than a block; a plain one is
    // no longer than what is left of the file.
    bool deliverable(std::int32_t n) const {
        if (compressed_) return static_cast<std::size_t>(n) <= Compressx::blockLimit;
        return n <= trustedStringLength || static_cast<std::uint64_t>(n) <= in_.remaining();
    }

    Compressx& cx_;
    ByteReader& in_;
    bool compressed_;
    bool ok_ = true;
    bool damaged_ = false;
    std::string buffer_;
    std::vector<ProfileSample> scratch_;  // one dive's samples while they are read
};

class FieldWriter {
public:
    FieldWriter(Compressx& cx, ByteWriter& out, bool compressed)
        : cx_(cx), out_(out), compressed_(compressed) {}

    bool ok() const { return ok_ && !cx_.HasError() && !out_.hasError(); }

    void put(const void* data, std::size_t n) {
        if (!cx_.WriteItem(data, n, out_, compressed_)) ok_ = false;
    }
    template <class T>
    void raw(const T& value) {
        put(&value, sizeof value);
    }

    void i32(const char*, const std::int32_t& v) { raw(v); }
    void u32(const char*, const std::uint32_t& v) { raw(v); }
    void f64(const char*, const double& v) { raw(v); }
    void flag(const char*, const bool& v) { raw(static_cast<std::uint8_t>(v ? 1 : 0)); }
    void character(const char*, const char& v) { raw(v); }
    void bytes(const char*, const std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) raw(static_cast<std::uint32_t>(data[i]));
    }
    void text(const char* name, const std::string& v) {
        if (v.empty()) {
            raw(std::uint32_t{0});
            return;
        }
        // Plain ASCII reads the same in code page 1250: it is written without a converted copy.
        std::string converted;
        if (!isAscii(v)) converted = platform::utf8ToCp1250(v);
        const std::string_view bytes = converted.empty() ? std::string_view(v) : std::string_view(converted);
        if (compressed_ && bytes.size() > Compressx::blockLimit && ok_ && tooLongField_.empty()) {
            tooLongField_ = name;
            tooLongBytes_ = bytes.size();
        }
        raw(static_cast<std::uint32_t>(bytes.size()));
        put(bytes.data(), bytes.size());
    }
    void samplesFlag(const DiveRecord& d) { flag("samples", !d.samples.empty()); }
    void attachmentsFlag(const DiveRecord& d) { flag("attachments", !d.attachments.empty()); }

    // The first text that did not fit a packed block, and its length.
    const std::string& tooLongField() const { return tooLongField_; }
    std::size_t tooLongBytes() const { return tooLongBytes_; }

    // A sample behind its "last" flag. When its fields fit the room before the next block (or the
    // file is plain) they are written as one run of the same bytes, in place where there is room.
    void sample(const ProfileSample& s, bool last) {
        const std::string& note = s.note.str();
        const std::size_t size = sampleHead + note.size() + sampleTail;
        if (note.size() > longestNote || !isAscii(note) || (compressed_ && size > cx_.WritableRoom())) {
            flag("last", last);
            visitSample(*this, s, logbookFormat);
            return;
        }
        if (std::uint8_t* room = cx_.ItemRoom(size, out_, compressed_)) {
            fillSample(room, s, note, last);
            cx_.ItemWritten(size, out_, compressed_);
            return;
        }
        std::uint8_t run[sampleHead + longestNote + sampleTail];
        fillSample(run, s, note, last);
        put(run, size);
    }

private:
    // A sample's run: its flag and fixed fields, its note, its reserved flag and attachment id.
    static constexpr std::size_t sampleHead = 1 + 8 + 4 + 4 + 4 + 4;
    static constexpr std::size_t sampleTail = 1 + 4;
    static constexpr std::size_t longestNote = 64;

    static void fillSample(std::uint8_t* run, const ProfileSample& s, const std::string& note, bool last) {
        static_assert(logbookFormat >= 5, "the run below holds the attachment id");
        run[0] = last ? 1 : 0;
        std::memcpy(run + 1, &s.depth, sizeof s.depth);
        std::memcpy(run + 9, &s.eventBits, sizeof s.eventBits);
        std::memcpy(run + 13, &s.warningWord, sizeof s.warningWord);
        std::memcpy(run + 17, &s.extraByte, sizeof s.extraByte);
        const auto noteBytes = static_cast<std::uint32_t>(note.size());
        std::memcpy(run + 21, &noteBytes, sizeof noteBytes);
        std::uint8_t* p = run + sampleHead;
        if (noteBytes > 0) std::memcpy(p, note.data(), noteBytes);
        p += noteBytes;
        p[0] = s.reservedFlag ? 1 : 0;
        std::memcpy(p + 1, &s.attachmentId, sizeof s.attachmentId);
    }

    Compressx& cx_;
    ByteWriter& out_;
    std::string tooLongField_;
    std::size_t tooLongBytes_ = 0;
    bool compressed_;
    bool ok_ = true;
};

// The bytes a plain logbook of these dives takes, or a little more: a text counts its UTF-8 bytes,
// which its code-page bytes never exceed.
class SizeCounter {
public:
    std::size_t total = 0;

    void i32(const char*, const auto&) { total += 4; }
    void u32(const char*, const auto&) { total += 4; }
    void f64(const char*, const auto&) { total += 8; }
    void flag(const char*, const auto&) { total += 1; }
    void character(const char*, const auto&) { total += 1; }
    void bytes(const char*, const std::uint8_t*, std::size_t n) { total += 4 * n; }
    template <class Text>
    void text(const char*, const Text& v) {
        total += 4 + static_cast<const std::string&>(v).size();
    }
    void samplesFlag(const DiveRecord&) { total += 1; }
    void attachmentsFlag(const DiveRecord&) { total += 1; }
};

std::size_t plainSizeOf(const LogbookHeader& header, const DiveList& dives) {
    SizeCounter count;
    count.total = logbookSignature.size() + 4;
    LogbookHeader head = header;  // the header's visitors take it to fill
    visitHeader(count, head, logbookFormat);
    visitFilter(count, head.filter);
    for (const auto& d : dives) {
        count.total += 4;
        visitDive(count, *d, logbookFormat);
        for (const ProfileSample& s : d->samples) {
            count.total += 1;
            visitSample(count, s, logbookFormat);
        }
        for (const Attachment& a : d->attachments) {
            count.total += 1;
            visitAttachment(count, a, logbookFormat);
        }
    }
    return count.total;
}

enum class DiveRead { Ok, Damaged };

// The record behind its magic, which the caller has read.
DiveRead readDive(FieldReader& r, int format, DiveRecord& d) {
    r.restart();
    visitDive(r, d, format);
    if (r.hasSamples) (void)r.samples(d.samples, format);
    if (r.hasAttachments) {
        bool last = false;
        while (r.ok() && !last) {
            r.flag("last", last);
            Attachment& a = d.attachments.emplace_back();
            visitAttachment(r, a, format);
            if (format == 0) a.id = static_cast<std::int32_t>(d.attachments.size());
        }
    }
    if (!r.ok()) return DiveRead::Damaged;

    // Before format 6 a dive did not keep its last attachment id: carry on from the highest one.
    if (format < 6) {
        for (const Attachment& a : d.attachments) d.lastAttachmentId = std::max(d.lastAttachmentId, a.id);
    }
    return DiveRead::Ok;
}

// The header after the version word; false when it is cut off or damaged.
bool readHeader(FieldReader& r, int format, LogbookHeader& header) {
    visitHeader(r, header, format);
    visitFilter(r, header.filter);
    return r.ok();
}

// A logbook is read as a stream, so any size will do; a folder, a device or a pipe is refused
// before a read could wait on it.
std::FILE* openLogbook(const std::string& path) {
    int fd = -1;
    if (!platform::openRegularFile(path, platform::anySize, fd)) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

int percentOf(long done, long total) {
    if (total <= 0) return 0;
    return static_cast<int>(std::min<long>(done * 100 / total, 100));
}

}  // namespace

namespace {

// The magic of a dive record as it stands in the file.
constexpr std::array<std::uint8_t, 4> diveRecordMagicBytes = {
    static_cast<std::uint8_t>(diveRecordMagic), static_cast<std::uint8_t>(diveRecordMagic >> 8),
    static_cast<std::uint8_t>(diveRecordMagic >> 16), static_cast<std::uint8_t>(diveRecordMagic >> 24)};

// Moves on to the next record's magic from where the reader stands, at any byte; in a packed
// logbook, past every block on the way that cannot be framed or expanded (counted in lost). False
// when no record follows.
// stopped is asked during the search for a block, which may take long in a big damaged file.
bool seekRecord(Compressx& cx, ByteReader& in, bool packed, int& lost,
                const std::function<bool()>& stopped = {}) {
    if (!packed) return in.seekPattern(diveRecordMagicBytes);
    for (;;) {
        if (!cx.HasError() && cx.SeekPattern(diveRecordMagicBytes, in)) return true;
        if (cx.AtCleanEnd()) return false;
        ++lost;
        if (!cx.Recover(in, diveRecordMagicBytes, stopped)) return false;
    }
}

// The same from a mark, skip bytes after it: after a record that did not read, the next one is
// looked for from the byte after its magic, so that no record inside what it took is passed over.
bool seekRecordFrom(Compressx& cx, ByteReader& in, bool packed, const Compressx::Mark& from, std::size_t skip,
                    int& lost, const std::function<bool()>& stopped = {}) {
    if (!packed) {
        if (!in.seek(from.at + skip)) return false;
    } else if (cx.Rewind(from, in, packed) && skip > 0) {
        // The mark is a record's magic, which lies whole in its block.
        cx.Consume(skip, in, packed);
    }
    return seekRecord(cx, in, packed, lost, stopped);
}

bool before(const Compressx::Mark& a, const Compressx::Mark& b) {
    return a.at < b.at || (a.at == b.at && a.pos < b.pos);
}

// How far a dive's lengths may pass what its samples cover before they contradict them: a
// computer's dive time runs on where its memory kept no more profile, and joining a dive of no
// profile adds its time (or the surface interval) to the lengths alone.
constexpr std::int64_t lengthBeyondSamples = 6 * 3600;
// How far an attachment id may pass the last one given out: each is given as the next one.
constexpr std::int64_t idBeyondLast = 255;

// Fields of one dive that no writer gives together: a length below zero, lengths far beyond the
// samples the dive holds, attachment ids far above the last id given out. Of two dives of one file
// that overlap, such a dive is the damaged one.
bool contradictsItself(const DiveRecord& d, int format) {
    if (d.profileLength < 0 || d.diveLength < 0) return true;
    if (!d.samples.empty()) {
        const std::int64_t covered = static_cast<std::int64_t>(d.samples.size()) * DiveRecord::sampleSeconds;
        const std::int64_t longest = std::max<std::int64_t>(covered, d.profileLength);
        if (d.profileLength > covered + lengthBeyondSamples || d.diveLength > longest + lengthBeyondSamples)
            return true;
    }
    // Before format 6 the last id was not stored: the reader takes it from the ids.
    if (format < 6) return false;
    const std::int64_t highest = std::int64_t{d.lastAttachmentId} + idBeyondLast;
    const auto wrong = [highest](std::int32_t id) { return id < 0 || id > highest; };
    return d.lastAttachmentId < 0 ||
           std::any_of(d.attachments.begin(), d.attachments.end(),
                       [&](const Attachment& a) { return wrong(a.id); }) ||
           std::any_of(d.samples.begin(), d.samples.end(),
                       [&](const ProfileSample& s) { return wrong(s.attachmentId); });
}

// A dive read from the file, numbered by its place among the records read.
struct ReadDive {
    std::unique_ptr<DiveRecord> dive;
    std::uint64_t number = 0;
    std::optional<std::uint32_t> before = {};  // start of the record read whole just before
};

// Where a dive stands among the records read next to it: a sound logbook holds its dives in
// order of start time.
struct Neighbours {
    std::optional<std::uint32_t> before;  // start of the record read whole just before
    std::optional<std::uint32_t> after;   // and just after
    bool inOrder(std::uint32_t start) const {
        return (!before || *before <= start) && (!after || start <= *after);
    }
};

// Puts the dives of the file being read into the list. A sound logbook holds no two dives that
// overlap, so a dive refused as overlapping another dive of the same file means damage: a dive
// whose fields contradict themselves is the damaged one, and so is a dive that more dives of the
// file overlap: it is dropped and the dives it kept out go in after all. Of two dives that only
// overlap each other, the one out of order with the records read next to it is the damaged one
// (its start was damaged); when that does not tell, the one in the list stays. The dives are announced once
// the read has ended, when none of them can leave the list any more.
class FileDives {
public:
    FileDives(DiveList& dives, LoadReport& report, const LoadCallbacks& callbacks, int format)
        : dives_(dives), report_(report), callbacks_(callbacks), format_(format) {}

    void place(ReadDive read, long total) {
        const std::uint32_t start = read.dive->startTime;
        if (previous_) {
            const auto at = placedAt_.find(previous_->dive);
            if (at != placedAt_.end() && placed_[at->second].number == previous_->number)
                placed_[at->second].neighbours.after = start;
        }
        if (previous_) read.before = previous_->start;
        previous_ = Previous{read.dive.get(), read.number, start};
        waiting_.push_back(std::move(read));
        placeWaiting(total);
    }

    // The record numbered number proved damaged after it was placed: its dive leaves the list.
    void dropDamaged(const DiveRecord* dive, std::uint64_t number, long total) {
        const auto at = placedAt_.find(dive);
        if (at == placedAt_.end() || placed_[at->second].number != number) return;
        drop(dive);
        placeWaiting(total);
    }

    // Dives the damaged one stays put for count as refused; the dives in the list are announced.
    void finish(std::uint32_t selectedStart) {
        for (const auto& [dive, held] : keptOut_) {
            report_.refused += static_cast<int>(held.size());
            report_.clashing += static_cast<int>(held.size());
        }
        keptOut_.clear();
        if (!callbacks_.diveAdded) return;
        for (const Placed& p : placed_) {
            if (p.dive)
                callbacks_.diveAdded(*p.dive, selectedStart != 0 && p.dive->startTime == selectedStart);
        }
    }

private:
    // Refusals by one dive of the file that show it is the damaged one.
    static constexpr std::size_t manyKeptOut = 2;

    struct Placed {
        DiveRecord* dive = nullptr;  // null once it has left the list
        std::uint64_t number = 0;
        Neighbours neighbours;
    };
    struct Previous {
        const DiveRecord* dive = nullptr;
        std::uint64_t number = 0;
        std::uint32_t start = 0;
    };

    void placeWaiting(long total) {
        while (!waiting_.empty()) {
            ReadDive read = std::move(waiting_.front());
            waiting_.pop_front();
            placeOne(std::move(read), total);
        }
    }

    void placeOne(ReadDive read, long total) {
        DiveRecord* dive = read.dive.get();
        const DiveRecord* overlapped = nullptr;
        replaced_.clear();
        const bool inserted = dives_.insert(read.dive, &overlapped, &replaced_) == DiveList::Inserted;
        for (const DiveRecord* gone : replaced_) forget(gone);
        const Neighbours neighbours{read.before, std::nullopt};
        if (inserted) {
            placedAt_[dive] = placed_.size();
            placed_.push_back({dive, read.number, neighbours});
            ++report_.loaded;
            if (callbacks_.progress) callbacks_.progress(percentOf(report_.loaded, total));
            return;
        }
        // A dive that was in the list before this file: a merge's normal outcome.
        if (!placedAt_.contains(overlapped)) {
            ++report_.refused;
            return;
        }
        if (contradictsItself(*dive, format_)) {
            ++report_.damaged;
            return;
        }
        std::vector<ReadDive>& held = keptOut_[overlapped];
        const Placed& other = placed_[placedAt_.at(overlapped)];
        const bool otherOutOfOrder =
            !other.neighbours.inOrder(other.dive->startTime) && neighbours.inOrder(dive->startTime);
        if (held.size() + 1 < manyKeptOut && !contradictsItself(*overlapped, format_) && !otherOutOfOrder) {
            held.push_back(std::move(read));
            return;
        }
        waiting_.push_back(std::move(read));
        drop(overlapped);
    }

    // A dive of the file leaves the list as damaged; the dives it kept out wait to go in again.
    void drop(const DiveRecord* dive) {
        forget(dive);
        if (auto held = keptOut_.find(dive); held != keptOut_.end()) {
            for (ReadDive& read : held->second) waiting_.push_back(std::move(read));
            keptOut_.erase(held);
        }
        (void)dives_.take(dive);
        ++report_.damaged;
        --report_.loaded;
    }

    void forget(const DiveRecord* dive) {
        const auto at = placedAt_.find(dive);
        if (at == placedAt_.end()) return;
        placed_[at->second].dive = nullptr;
        placedAt_.erase(at);
    }

    DiveList& dives_;
    LoadReport& report_;
    const LoadCallbacks& callbacks_;
    const int format_;
    std::vector<Placed> placed_;  // the file's dives in the list, in the order they were read
    std::unordered_map<const DiveRecord*, std::size_t> placedAt_;
    // Dives of the file refused as overlapping the key, another dive of the file.
    std::unordered_map<const DiveRecord*, std::vector<ReadDive>> keptOut_;
    std::deque<ReadDive> waiting_;
    std::vector<const DiveRecord*> replaced_;
    std::optional<Previous> previous_;  // the record read whole just before
};

}  // namespace

LoadResult loadLogbook(ByteReader& in, LogbookHeader& header, DiveList& dives, LoadReport& report,
                       const LoadCallbacks& callbacks) {
    report = {};
    char signature[24];
    if (in.read(signature, sizeof signature) != sizeof signature ||
        std::string_view(signature, sizeof signature) != logbookSignature) {
        return LoadNotALogbook;
    }
    std::uint32_t version = 0;
    if (in.read(&version, sizeof version) != sizeof version) return LoadNotALogbook;
    report.compressed = (version & logbookCompressedBit) != 0;
    report.format = static_cast<int>(version & 0xFFFF);
    if (report.format > logbookFormat) return LoadNewerFormat;
    const bool packed = report.compressed;

    auto cx = std::make_unique<Compressx>();
    cx->ResetReader();
    FieldReader reader(*cx, in, packed);
    const Compressx::Mark headerAt = cx->Tell(in, packed);
    LogbookHeader read;
    bool headerRead = readHeader(reader, report.format, read);
    // The search for a block may take long in a big damaged file: a stop is asked there too.
    bool stopAsked = false;
    std::function<bool()> stopSearch;
    if (callbacks.stopped) stopSearch = [&] { return stopAsked = stopAsked || callbacks.stopped(); };
    // A header that did not read: the dives behind it are still read, from the first record
    // found after the header's start. The file is no longer the logbook it was: it keeps the
    // header passed in with an identity of its own, and it is not read whole.
    if (!headerRead && !seekRecordFrom(*cx, in, packed, headerAt, 0, report.damaged, stopSearch)) {
        report.stopped = stopAsked;
        return stopAsked ? LoadOk : LoadNotALogbook;
    }
    long total = headerRead ? read.diveCount : 0;
    const std::uint32_t selectedStart = headerRead ? read.selectedStart : 0;

    FileDives fileDives(dives, report, callbacks, report.format);
    long liveRead = 0;
    bool firstRecord = true;
    // The record read whole just before, and one that ended where no record starts: a record
    // found inside the bytes such a record took shows that it took them by a damaged count, and
    // that it is the damaged one.
    struct Taken {
        Compressx::Mark at;
        Compressx::Mark end;
        const DiveRecord* dive = nullptr;
        std::uint64_t number = 0;
    };
    std::optional<Taken> lastRead;
    std::optional<Taken> overrun;
    std::uint64_t records = 0;
    DiveList::BulkInsert bulk(dives);
    for (;;) {
        if (callbacks.stopped && callbacks.stopped()) {
            report.stopped = true;
            break;
        }
        std::uint32_t magic = 0;
        if (packed) {
            if (!cx->ReadItem(&magic, sizeof magic, in, true)) {
                // A block that cannot be framed or expanded loses its own dives only.
                lastRead.reset();
                if (cx->AtCleanEnd() || !seekRecord(*cx, in, packed, report.damaged, stopSearch)) break;
                firstRecord = false;
                continue;
            }
        } else {
            const std::size_t got = in.read(&magic, sizeof magic);
            if (got == 0 && !in.hasError()) break;
            if (got < sizeof magic) {
                ++report.skipped;
                break;
            }
        }
        Compressx::Mark magicAt = cx->Tell(in, packed);
        if (packed) {
            magicAt.pos -= sizeof magic;
        } else {
            magicAt.at -= sizeof magic;
        }
        if (magic != diveRecordMagic) {
            ++report.skipped;
            // No record right behind the header: the header may have taken more or fewer bytes than
            // it holds (a damaged text count, zeros), so its values are not trusted, and the first
            // record is looked for from its start.
            if (firstRecord && headerRead) {
                firstRecord = false;
                headerRead = false;
                total = 0;
                if (!seekRecordFrom(*cx, in, packed, headerAt, 0, report.damaged, stopSearch)) break;
                continue;
            }
            // Behind a record that read whole: the next one is looked for inside it as well.
            const Compressx::Mark from = lastRead ? lastRead->at : magicAt;
            if (lastRead) overrun = lastRead;
            lastRead.reset();
            if (!seekRecordFrom(*cx, in, packed, from, 1, report.damaged, stopSearch)) break;
            continue;
        }
        firstRecord = false;
        lastRead.reset();
        auto dive = std::make_unique<DiveRecord>();
        if (readDive(reader, report.format, *dive) != DiveRead::Ok) {
            ++report.damaged;
            if (!seekRecordFrom(*cx, in, packed, magicAt, 1, report.damaged, stopSearch)) break;
            continue;
        }
        if (!dive->deleted) ++liveRead;
        if (overrun && before(magicAt, overrun->end)) {
            fileDives.dropDamaged(overrun->dive, overrun->number, total);
            overrun.reset();
        } else if (overrun) {
            overrun.reset();
        }
        lastRead = Taken{magicAt, cx->Tell(in, packed), dive.get(), ++records};
        fileDives.place({std::move(dive), records}, total);
    }
    if (stopAsked) report.stopped = true;
    fileDives.finish(selectedStart);
    if (report.stopped) return LoadOk;
    if (headerRead) {
        header = std::move(read);
        if (report.format < 4) {
            header.logbookId = makeLogbookId();
            report.identityRenewed = true;
        }
    } else {
        report.headerDamaged = true;
        header.logbookId = makeLogbookId();
    }
    // The header counts the live dives that were saved: fewer of them, a record that did not read,
    // bytes that held no record, a block lost or a dive refused as overlapping another of this
    // file mean the file was cut short or damaged.
    report.complete =
        report.damaged == 0 && report.skipped == 0 && report.clashing == 0 && headerRead && liveRead >= total;
    header.diveCount = dives.liveCount();
    return LoadOk;
}

LoadResult checkLogbook(const std::string& path) {
    std::FILE* file = openLogbook(path);
    if (!file) return LoadCannotOpen;
    LoadResult result = LoadOk;
    {
        ByteReader in(file);
        char signature[24];
        std::uint32_t version = 0;
        if (in.read(signature, sizeof signature) != sizeof signature ||
            std::string_view(signature, sizeof signature) != logbookSignature ||
            in.read(&version, sizeof version) != sizeof version) {
            result = LoadNotALogbook;
        } else if (static_cast<int>(version & 0xFFFF) > logbookFormat) {
            result = LoadNewerFormat;
        } else {
            const bool packed = (version & logbookCompressedBit) != 0;
            auto cx = std::make_unique<Compressx>();
            cx->ResetReader();
            FieldReader reader(*cx, in, packed);
            const Compressx::Mark headerAt = cx->Tell(in, packed);
            LogbookHeader header;
            int lost = 0;
            // A logbook whose header is damaged is still read past it (loadLogbook).
            if (!readHeader(reader, static_cast<int>(version & 0xFFFF), header) &&
                !seekRecordFrom(*cx, in, packed, headerAt, 0, lost))
                result = LoadNotALogbook;
        }
    }
    std::fclose(file);
    return result;
}

LoadResult loadLogbook(const std::string& path, LogbookHeader& header, DiveList& dives, LoadReport& report,
                       const LoadCallbacks& callbacks) {
    std::FILE* file = openLogbook(path);
    if (!file) {
        report = {};
        return LoadCannotOpen;
    }
    LoadResult result;
    {
        ByteReader in(file);
        result = loadLogbook(in, header, dives, report, callbacks);
    }
    std::fclose(file);
    return result;
}

bool logbookReadsWhole(const std::string& path) {
    LogbookHeader header;
    DiveList dives;
    LoadReport report;
    return loadLogbook(path, header, dives, report) == LoadOk && report.complete;
}

namespace {

bool writeLogbookWith(ByteWriter& out, const LogbookHeader& header, const DiveList& dives, bool packed,
                      bool codeLater, const std::function<void(int percent)>& progress,
                      TooLongText* tooLong) {
    out.write(logbookSignature.data(), logbookSignature.size());
    const std::uint32_t version =
        static_cast<std::uint32_t>(logbookFormat) | (packed ? logbookCompressedBit : 0);
    out.write(&version, sizeof version);

    auto cx = std::make_unique<Compressx>();
    cx->ResetWriter();
    cx->SetCodeLater(codeLater);
    std::optional<ParallelBlockCoder> coder;
    if (packed && !codeLater && ParallelBlockCoder::threadsHere() > 0) {
        coder.emplace(out, ParallelBlockCoder::threadsHere());
        cx->SetBlockSink(&*coder);
    }
    FieldWriter writer(*cx, out, packed);
    LogbookHeader head = header;
    head.diveCount = dives.liveCount();
    auto failed = [&](std::uint32_t diveStart) {
        if (tooLong && !writer.tooLongField().empty()) {
            *tooLong = {diveStart, writer.tooLongField(), writer.tooLongBytes(), Compressx::blockLimit};
        }
        return false;
    };
    visitHeader(writer, head, logbookFormat);
    visitFilter(writer, head.filter);
    if (!writer.ok()) return failed(0);

    const long total = static_cast<long>(dives.size());
    long done = 0;
    for (const auto& owned : dives) {
        // The visitors take records by reference; the writer only reads them.
        DiveRecord& d = *owned;
        writer.raw(diveRecordMagic);
        visitDive(writer, d, logbookFormat);
        for (std::size_t i = 0; i < d.samples.size(); ++i)
            writer.sample(d.samples[i], i + 1 == d.samples.size());
        for (std::size_t i = 0; i < d.attachments.size(); ++i) {
            writer.flag("last", i + 1 == d.attachments.size());
            visitAttachment(writer, d.attachments[i], logbookFormat);
        }
        if (!writer.ok()) return failed(d.startTime);
        if (progress) progress(percentOf(++done, total));
    }
    if (packed) cx->Flush(out);
    if (coder) coder->finish();
    return writer.ok() && out.flush();
}

}  // namespace

bool writeLogbook(ByteWriter& out, const LogbookHeader& header, const DiveList& dives, bool packed,
                  const std::function<void(int percent)>& progress, TooLongText* tooLong) {
    return writeLogbookWith(out, header, dives, packed, false, progress, tooLong);
}

bool startsAsLogbook(const std::string& path) {
    std::string start;
    return platform::readFileStart(path, logbookSignature.size(), start) && start == logbookSignature;
}

namespace {

// A name the writer gives a file beside the one it writes ("<name>.new<pid>-<n>", "<name>.bak<pid>-
// <n>"): the save's own temporary file is no other logbook.
bool writersOwnName(const std::string& path) {
    const std::string extension = path.substr(platform::withoutExtension(path).size());
    return (extension.rfind(".new", 0) == 0 || extension.rfind(".bak", 0) == 0) && extension.size() > 4 &&
           extension[4] >= '0' && extension[4] <= '9';
}

// Whether the backup name is the logbook's at target to replace: not where another running program
// works on that file as its logbook, nor where another logbook beside it (of the same stem, with
// another extension or the same in another case) has that name for its backup too; the backup may
// then hold the only whole copy of that one.
bool backupIsLogbooksOwn(const std::string& target, const std::string& backup) {
    if (platform::LogbookLock::isPathHeld(backup)) return false;
    const std::string stem = platform::withoutExtension(backup);
    const std::string folder = platform::folderOf(backup);
    std::error_code unknown;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, unknown)) {
        const std::string other = folder + entry.path().filename().string();
        if (other == backup || other == target || platform::withoutExtension(other) != stem ||
            platform::withoutExtension(other) == other || writersOwnName(other))
            continue;
        if (platform::sameFile(other, target) || platform::sameFile(other, backup)) continue;
        if (startsAsLogbook(other)) return false;
    }
    return true;
}

// Writes a new file at path through the platform writer and puts it in place, the previous file
// kept as ".BAK": fill writes the bytes into the stream (not SaveOk: the save ends there, with
// report.error or report.tooLong set). stopped, when set, may stop it before the file is replaced.
template <class Fill>
SaveResult replaceLogbook(const std::string& path, SaveReport& report, Fill fill,
                          const std::function<bool()>& stopped = {}) {
    report = {};
    // A logbook opened from its ".BAK" keeps no backup: its backup would be the file itself.
    platform::ReplaceOptions options{backupExtension};
    options.stopped = stopped;
    options.backupIsOwn = [target = platform::writeTarget(path)](const std::string& backup) {
        return backupIsLogbooksOwn(target, backup);
    };
    platform::FileReplacer file(path, options);
    report.error = file.open();
    report.folderRefused = file.folderRefused();
    if (report.error != 0) return SaveFailed;
    errno = 0;
    const SaveResult filled = fill(file.stream());
    if (filled != SaveOk) return filled;
    const platform::ReplaceResult replaced = file.commit();
    if (replaced.error == ECANCELED && stopped && stopped()) return SaveStopped;
    report.error = replaced.error;
    report.backupFailed = replaced.backupFailed;
    report.backupPath = replaced.backupPath;
    report.backupAside = replaced.backupAside;
    report.keptCopy = replaced.keptCopy;
    return replaced ? SaveOk : SaveFailed;
}

}  // namespace

void settleLeftSecondNames(const std::string& path) {
    platform::settleAbandonedSecondNames(path, backupExtension,
                                         [target = platform::writeTarget(path)](const std::string& backup) {
                                             return backupIsLogbooksOwn(target, backup);
                                         });
}

std::string backupPath(const std::string& path) {
    return platform::withoutExtension(path) + backupExtension;
}

SaveResult saveLogbook(const std::string& path, const LogbookHeader& header, const DiveList& dives,
                       bool packed, SaveReport& report, const std::function<void(int percent)>& progress) {
    // Straight into the new file through the stream's buffer: no image of the whole logbook.
    return replaceLogbook(path, report, [&](std::FILE* stream) {
        ByteWriter out(stream, ByteWriter::overlapped);
        if (writeLogbook(out, header, dives, packed, progress, &report.tooLong)) return SaveOk;
        if (!report.tooLong.field.empty()) return SaveTextTooLong;
        report.error = out.errorCode() != 0 ? out.errorCode() : EIO;
        return SaveFailed;
    });
}

namespace {

SaveResult encodeWith(const LogbookHeader& header, const DiveList& dives, bool packed, bool codeLater,
                      std::vector<std::uint8_t>& bytes, SaveReport& report,
                      const std::function<void(int percent)>& progress) {
    report = {};
    ByteWriter out(std::move(bytes));
    out.reserve(encodedSizeOf(header, dives, packed));
    if (!writeLogbookWith(out, header, dives, packed, codeLater, progress, &report.tooLong)) {
        // In memory only a text too long for a packed block fails.
        if (report.tooLong.field.empty()) report.error = EIO;
        return report.tooLong.field.empty() ? SaveFailed : SaveTextTooLong;
    }
    bytes = out.takeBytes();
    return SaveOk;
}

}  // namespace

std::size_t encodedSizeOf(const LogbookHeader& header, const DiveList& dives, bool packed) {
    // Packed blocks hold no more than their items and 3 bytes each.
    const std::size_t plain = plainSizeOf(header, dives);
    return packed ? plain + 3 * (plain / Compressx::blockLimit + 2) : plain;
}

SaveResult encodeLogbook(const LogbookHeader& header, const DiveList& dives, bool packed,
                         std::vector<std::uint8_t>& bytes, SaveReport& report,
                         const std::function<void(int percent)>& progress) {
    return encodeWith(header, dives, packed, false, bytes, report, progress);
}

SaveResult encodeLogbookItems(const LogbookHeader& header, const DiveList& dives, bool packed,
                              std::vector<std::uint8_t>& bytes, SaveReport& report,
                              const std::function<void(int percent)>& progress) {
    return encodeWith(header, dives, packed, true, bytes, report, progress);
}

std::vector<std::uint8_t> codeLogbookBlocks(const std::vector<std::uint8_t>& items) {
    return codeBlocks(items, ParallelBlockCoder::threadsHere());
}

SaveResult writeLogbookFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                            SaveReport& report, const std::function<bool()>& stopped) {
    // A stop is looked for after every chunk, so that it ends a long write soon.
    constexpr std::size_t chunk = std::size_t{1} << 20;
    return replaceLogbook(
        path, report,
        [&](std::FILE* stream) {
            for (std::size_t at = 0; at < bytes.size(); at += chunk) {
                if (stopped && stopped()) return SaveStopped;
                const std::size_t n = std::min(chunk, bytes.size() - at);
                if (std::fwrite(bytes.data() + at, 1, n, stream) != n) {
                    report.error = errno != 0 ? errno : EIO;
                    return SaveFailed;
                }
            }
            return SaveOk;
        },
        stopped);
}

std::string makeLogbookId() {
    const platform::OsVersion os = platform::osVersion();
    constexpr long platformCode = 1;
    char system[96];
    std::snprintf(system, sizeof system, "_%ld%ld%ld%ld_", platformCode, os.major, os.minor, os.build);
    return std::to_string(static_cast<long>(std::time(nullptr))) + "_" + platform::computerName() + system +
           platform::userName();
}

}  // namespace logbook
