// Builds logbook files byte by byte from the file's field tables, independently of the program's
// writer, so that the reader is tested against the format and not against itself. Compressed files
// are built from stored blocks (flag 0x80) that never split an item.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lgbtest {

class Builder {
public:
    // Each call is one item, as the program writes it.
    Builder& u32(std::uint32_t v) { return item(&v, 4); }
    Builder& i32(std::int32_t v) { return item(&v, 4); }
    Builder& f64(double v) { return item(&v, 8); }
    Builder& flag(bool v) {
        const std::uint8_t b = v ? 1 : 0;
        return item(&b, 1);
    }
    Builder& byte(std::uint8_t b) { return item(&b, 1); }
    // Count, then the bytes as a second item (none when empty). Bytes are code page 1250.
    Builder& str(const std::string& bytes) {
        u32(static_cast<std::uint32_t>(bytes.size()));
        if (!bytes.empty()) item(bytes.data(), bytes.size());
        return *this;
    }
    Builder& raw(const std::string& bytes) { return item(bytes.data(), bytes.size()); }

    // The whole file: signature, version word, then the items plainly or in stored blocks.
    std::string file(int format, bool compressed) const {
        std::string out("Pelagordin logbook file\x1a", 24);
        const std::uint32_t version = static_cast<std::uint32_t>(format) | (compressed ? 0x20000u : 0u);
        out.append(reinterpret_cast<const char*>(&version), 4);
        if (!compressed) {
            for (const std::string& i : items_) out += i;
            return out;
        }
        std::string block;
        auto emit = [&] {
            const std::uint16_t length = static_cast<std::uint16_t>(block.size() + 1);
            out.append(reinterpret_cast<const char*>(&length), 2);
            out += '\x80';
            out += block;
            block.clear();
        };
        for (const std::string& i : items_) {
            if (block.size() + i.size() > 20496) emit();
            block += i;
        }
        if (!block.empty()) emit();
        return out;
    }

private:
    Builder& item(const void* data, std::size_t n) {
        items_.emplace_back(static_cast<const char*>(data), n);
        return *this;
    }
    std::vector<std::string> items_;
};

// A header with fixed values; the filter keeps its defaults except where noted.
inline void header(Builder& b, int format, std::uint32_t diveCount, std::uint32_t selectedStart,
                   const std::string& logbookId = "id-1") {
    b.u32(4711).u32(diveCount).u32(85).u32(123).u32(164).flag(false).flag(true);
    b.u32(15).u32(200).u32(2).str("Petr, Jana").u32(3).flag(true).u32(selectedStart);
    if (format >= 4) b.str(logbookId);
    if (format >= 6) b.u32(7);
    // filter: year group, month group, time group
    b.flag(true).flag(false).flag(true).flag(false).u32(2001);
    b.flag(false).flag(false).flag(false).flag(true).u32(1);
    b.flag(false).flag(false).flag(true).u32(0);
    b.flag(true).str(
        "Vr\xe1"
        "bel");  // site text in code page 1250
    b.flag(false).u32(1);
    b.flag(false).flag(false).flag(false).flag(true).f64(0.0);
    b.flag(false).flag(false).flag(true).u32(0);
    b.flag(false).u32(0x54);
    b.flag(false).u32(0).str("");
    b.flag(false).str("");
    b.flag(false).str("");
    b.flag(false).u32(0);
    // surface visibility: at most before at least
    b.flag(true).flag(true).flag(false).f64(5.5);
    b.flag(false).flag(true).flag(false).f64(0.0);
}

struct Dive {
    bool deleted = false;
    std::uint32_t start = 1000000000;
    std::int32_t length = 2400;  // dive and profile length, seconds
    std::string site = "Bled";
    int samples = 3;
    int attachments = 2;
    std::string note = "turn";  // note of the second sample
};

// One dive record as the field table lists it.
inline void dive(Builder& b, int format, const Dive& d) {
    b.u32(0x89ABCDEF);
    b.flag(d.deleted).flag(true);
    b.u32(1).u32(d.start).u32(9);
    b.str("Slovinsko").str(d.site);
    b.u32(2).u32(501).u32(0).u32(3);
    b.f64(21.5);
    b.u32(4).u32(12).u32(200).u32(50);
    b.f64(18.25);
    b.i32(d.samples * 20).i32(d.length).u32(1500);
    b.f64(8.0).f64(6.5).f64(-1.0).f64(-1.0);
    b.u32(150);
    b.f64(17.5);
    b.u32(0x94).u32(0x1001);
    b.str("focen\xed").str("Eva").str("line1\r\nline2");
    b.u32(0x11).u32(-5).u32(1000001000).u32(164).u32(12345).u32(0).u32(7);
    b.flag(true);
    b.byte(0x20);
    b.f64(10.0).f64(-1.0);
    for (int i = 0; i < 6; ++i) b.u32(static_cast<std::uint32_t>(i + 1));
    b.flag(d.samples > 0);
    for (int i = 0; i < 25; ++i) b.u32(static_cast<std::uint32_t>(i));
    b.flag(d.attachments > 0);
    if (format >= 2) b.flag(true).u32(2);
    if (format >= 3) b.u32(1000002000).flag(true);
    if (format >= 6) b.u32(0).u32(9);
    for (int i = 0; i < d.samples; ++i) {
        b.flag(i + 1 == d.samples);
        b.f64(1.5 * (i + 1)).u32(i == 1 ? 0x4u : 0u).u32(0x12).u32(0);
        b.str(i == 1 ? d.note : "");
        b.flag(false);
        if (format >= 5) b.u32(i == 1 ? 2u : 0u);
    }
    for (int i = 0; i < d.attachments; ++i) {
        b.flag(i + 1 == d.attachments);
        b.str("/home/diver/photo" + std::to_string(i + 1) + ".jpg");
        if (format >= 5) b.u32(static_cast<std::uint32_t>(2 * (i + 1)));
    }
}

}  // namespace lgbtest
