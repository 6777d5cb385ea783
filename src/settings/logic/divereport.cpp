#include "settings/logic/divereport.h"

#include <algorithm>
#include <vector>

#include "common/checkedformat.h"
#include "common/filekinds.h"
#include "settings/logic/smtpmessage.h"

namespace settings {

const std::array<LetterPair, 32> reportLetterTable = {{
    {"ě", 'e'}, {"Ě", 'E'}, {"š", 's'}, {"Š", 'S'}, {"č", 'c'}, {"Č", 'C'}, {"ř", 'r'}, {"Ř", 'R'},
    {"ž", 'z'}, {"Ž", 'Z'}, {"ý", 'y'}, {"Ý", 'Y'}, {"á", 'a'}, {"Á", 'A'}, {"í", 'i'}, {"Í", 'I'},
    {"é", 'e'}, {"É", 'E'}, {"ú", 'u'}, {"Ú", 'U'}, {"ů", 'u'}, {"Ů", 'U'}, {"ľ", 'l'}, {"Ľ", 'L'},
    {"ó", 'o'}, {"Ó", 'O'}, {"ť", 't'}, {"Ť", 'T'}, {"ď", 'd'}, {"Ď", 'D'}, {"ň", 'n'}, {"Ň", 'N'},
}};

namespace {

// The table's letter at the start of text, or null.
const LetterPair* letterAt(std::string_view text) {
    for (const LetterPair& pair : reportLetterTable) {
        const std::string_view letter(pair.letter);
        if (text.substr(0, letter.size()) == letter) return &pair;
    }
    return nullptr;
}

// Day, month 1..12, four-digit year, hour, minute.
void appendDate(std::vector<common::FormatArg>& args, const std::tm& t) {
    args.emplace_back(t.tm_mday);
    args.emplace_back(t.tm_mon + 1);
    args.emplace_back(t.tm_year + 1900);
    args.emplace_back(t.tm_hour);
    args.emplace_back(t.tm_min);
}

std::string percentEncode(std::string_view text, bool keepAt) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || (keepAt && c == '@');
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// Line breaks of a mailto body are CR LF.
std::string crlfLines(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string appendReportText(std::string body, std::string_view piece, bool keepAccents) {
    if (keepAccents) return body.append(piece);
    while (!piece.empty()) {
        if (const LetterPair* pair = letterAt(piece)) {
            body += pair->ascii;
            piece.remove_prefix(std::string_view(pair->letter).size());
        } else {
            body += piece.front();
            piece.remove_prefix(1);
        }
    }
    return body;
}

std::string reportSubject(const logbook::DiveRecord& dive, ReportRoad road, const TextLookup& text) {
    const bool client = road == ReportRoad::MailClient;
    if (!dive.area.empty() && !dive.site.empty())
        return common::formatText(text(client ? "MAINFORM_STR234" : "MAINFORM_STR270"), dive.area, dive.site);
    const std::string& name = dive.site.empty() ? dive.area : dive.site;
    if (name.empty()) return {};
    return common::formatText(text(client ? "MAINFORM_STR246" : "MAINFORM_STR271"), name);
}

std::string reportBody(const logbook::DiveRecord& dive, ReportRoad road, const ReportSettings& settings,
                       const ReportTimes& times, const std::array<std::string, 12>& monthNames,
                       const TextLookup& text) {
    const bool smtp = road == ReportRoad::Smtp;
    const bool keep = !smtp || settings.sendCzEmail;
    std::string body;
    auto add = [&](const std::string& piece) { body = appendReportText(std::move(body), piece, keep); };

    std::vector<common::FormatArg> stamp;
    if (dive.mailedTime != 0) {
        appendDate(stamp, times.mailed);
        appendDate(stamp, times.now);
        add(common::formatText(text("MAINFORM_STR243") + text("MAINFORM_STR244"), stamp));
    } else {
        appendDate(stamp, times.now);
        add(common::formatText(text("MAINFORM_STR244"), stamp));
    }
    if (smtp) add(text("MAINFORM_STR242"));
    if (!dive.area.empty() && !dive.site.empty()) {
        add(common::formatText(text("MAINFORM_STR247"), dive.area));
        add(common::formatText(text("MAINFORM_STR248"), dive.site));
    } else if (!dive.site.empty()) {
        add(common::formatText(text("MAINFORM_STR248"), dive.site));
    } else if (!dive.area.empty()) {
        add(common::formatText(text("MAINFORM_STR247"), dive.area));
    }
    const std::tm& s = times.start;
    const std::string& month = monthNames[static_cast<std::size_t>(s.tm_mon) % monthNames.size()];
    add(common::formatText(text("MAINFORM_STR249"), s.tm_mday, month, s.tm_year + 1900, s.tm_hour, s.tm_min));
    add(common::formatText(text("MAINFORM_STR250"), dive.maxDepth));
    if (dive.airTemperature > 0) add(common::formatText(text("MAINFORM_STR251"), dive.airTemperature));
    add(common::formatText(text("MAINFORM_STR252"), dive.waterTemperature));
    if (dive.visibilitySurface > 0) add(common::formatText(text("MAINFORM_STR253"), dive.visibilitySurface));
    if (dive.visibilityBottom > 0) add(common::formatText(text("MAINFORM_STR254"), dive.visibilityBottom));
    add(text("MAINFORM_STR255"));
    add(dive.comment);
    add(text("MAINFORM_STR236"));
    if (settings.sendAdv && !settings.advText.empty() && !settings.advAddress.empty())
        add(settings.advText + "\n" + settings.advAddress);
    return body;
}

std::string mailtoLink(std::string_view address, std::string_view subject, std::string_view body) {
    // The subject is a header of the mail the client writes: no line break may reach it.
    return "mailto:" + percentEncode(address, true) +
           "?subject=" + percentEncode(cleanHeaderValue(subject), false) +
           "&body=" + percentEncode(crlfLines(body), false);
}

bool smtpSettingsComplete(const ReportSettings& settings) {
    return common::IsValidServerName(settings.smtpServer) && isUsableEmail(settings.smtpEmail) &&
           isUsableEmail(settings.targetAddress) && !settings.smtpName.empty();
}

AddressFault addressFault(std::string_view address) {
    const auto has = [address](auto test) { return std::any_of(address.begin(), address.end(), test); };
    if (has([](char c) { return c == ' ' || c == '\t'; })) return AddressFault::Blank;
    if (has([](char c) { return c == '<' || c == '>'; })) return AddressFault::AngleBracket;
    if (has([](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return AddressFault::NotAscii;
    if (has([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return AddressFault::ControlCharacter;
    if (address.find_first_of("(),:;[]\\\"") != std::string_view::npos) return AddressFault::Special;
    return AddressFault::None;
}

const char* addressFaultKey(AddressFault fault) {
    switch (fault) {
        case AddressFault::None:
            return nullptr;
        case AddressFault::Blank:
            return "EMAILSET_STR344";
        case AddressFault::AngleBracket:
            return "EMAILSET_STR345";
        case AddressFault::NotAscii:
            return "EMAILSET_STR346";
        case AddressFault::ControlCharacter:
            return "EMAILSET_STR347";
        case AddressFault::Special:
            return "EMAILSET_STR348";
    }
    return nullptr;
}

bool isUsableEmail(std::string_view address) {
    return common::IsValidEmail(address) && addressFault(address) == AddressFault::None;
}

}  // namespace settings
