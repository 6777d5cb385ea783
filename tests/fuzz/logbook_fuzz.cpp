// The logbook reader on arbitrary bytes: whatever the file holds, loading ends with a code and a
// list the writer can save again.
//
// Then the bytes damage one record of a sound logbook built here, in the layout they pick: the
// record's magic always, and as many of its bytes as they reach from an offset they pick. Every
// other record is intact, and must be found: after a record that does not read, the next one is
// looked for at every byte. (Damage that leaves a magic inside the record is passed over: a record
// could start there and take in the next one's bytes.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "logbook/bytestream.h"
#include "logbook/compressx.h"
#include "logbook/divelist.h"
#include "logbook/logbookfile.h"

namespace {

constexpr std::size_t headStart = 28;  // signature and version word
const std::string magicBytes("\xEF\xCD\xAB\x89", 4);

struct Sound {
    std::string plain;
    std::vector<std::size_t> records;  // offset of each record
    std::vector<std::uint32_t> starts;
};

// Eight dives of different sizes: texts, samples with notes, attachments.
Sound soundLogbook() {
    logbook::DiveList dives;
    for (std::uint32_t i = 0; i < 8; ++i) {
        auto d = std::make_unique<logbook::DiveRecord>();
        d->startTime = 1000000000u + i * 86400u;
        d->diveLength = 3000;
        d->site = std::string(i * 7 % 23, 's');
        d->comment = i % 3 == 0 ? std::string(40 + i, 'c') : "";
        d->samples.resize(i * 13 % 40);
        for (std::size_t j = 0; j < d->samples.size(); ++j) {
            d->samples[j].depth = static_cast<double>(j % 17);
            if (j % 9 == 4) d->samples[j].note = std::string(j % 11, 'n');
        }
        if (i % 2) d->attachments = {{1, "/photos/" + std::to_string(i) + ".jpg"}};
        (void)dives.insert(d);
    }
    logbook::LogbookHeader header;
    header.logbookId = "fuzz";
    logbook::ByteWriter out;
    if (!logbook::writeLogbook(out, header, dives, false)) std::abort();
    Sound s;
    s.plain.assign(out.bytes().begin(), out.bytes().end());
    for (std::size_t at = s.plain.find(magicBytes, headStart); at != std::string::npos;
         at = s.plain.find(magicBytes, at + 1))
        s.records.push_back(at);
    for (const auto& d : dives) s.starts.push_back(d->startTime);
    if (s.records.size() != s.starts.size()) std::abort();
    return s;
}

// The plain logbook's items in blocks split at record starts, coded as the program codes them.
std::string packed(const std::string& plain, const std::vector<std::size_t>& records) {
    std::string out = plain.substr(0, headStart);
    out[26] = static_cast<char>(out[26] | 0x02);  // the packed bit of the version word
    logbook::ByteWriter blocks;
    auto cx = std::make_unique<logbook::Compressx>();
    cx->ResetWriter();
    std::size_t from = headStart;
    for (std::size_t i = 1; i <= records.size(); ++i) {
        const std::size_t to = i < records.size() ? records[i] : plain.size();
        if (i < records.size() && i % 3 != 0) continue;
        cx->CodeBlock(reinterpret_cast<const std::uint8_t*>(plain.data()) + from, to - from, blocks);
        from = to;
    }
    out.append(blocks.bytes().begin(), blocks.bytes().end());
    return out;
}

void checkIntactRecordsAreFound(const std::uint8_t* data, std::size_t size) {
    static const Sound sound = soundLogbook();
    if (size < 4) return;
    const std::size_t k = data[0] % sound.records.size();
    const bool inPackedLayout = (data[1] & 1) != 0;
    const std::size_t begin = sound.records[k];
    const std::size_t end = k + 1 < sound.records.size() ? sound.records[k + 1] : sound.plain.size();
    std::string file = sound.plain;
    const std::size_t offset = begin + data[2] % (end - begin);
    const std::size_t n = std::min(size - 3, end - offset);
    std::memcpy(file.data() + offset, data + 3, n);
    if (file.compare(begin, 4, magicBytes) == 0) file[begin] = static_cast<char>(file[begin] ^ 1);
    if (file.substr(begin + 1, end - begin - 1).find(magicBytes) != std::string::npos) return;
    if (inPackedLayout) file = packed(file, sound.records);

    logbook::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (logbook::loadLogbook(in, header, dives, report) != logbook::LoadOk || report.complete) std::abort();
    for (std::size_t i = 0; i < sound.starts.size(); ++i) {
        if (i == k) continue;
        const bool found = std::any_of(dives.begin(), dives.end(),
                                       [&](const auto& d) { return d->startTime == sound.starts[i]; });
        if (!found) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkIntactRecordsAreFound(data, size);
    logbook::ByteReader in(std::span<const std::uint8_t>(data, size));
    logbook::LogbookHeader header;
    logbook::DiveList dives;
    logbook::LoadReport report;
    if (logbook::loadLogbook(in, header, dives, report) != logbook::LoadOk) return 0;
    logbook::ByteWriter out;
    (void)logbook::writeLogbook(out, header, dives, report.compressed);
    return 0;
}
