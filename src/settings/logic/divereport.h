// The dive report by e-mail: the report text of one dive, its subject, the reduction of accented
// letters to ASCII and the "mailto:" link handed to the user's mail client. Texts come from the
// language lookup the caller hands in; nothing here reaches a global.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "logbook/diverecord.h"

namespace settings {

using TextLookup = std::function<std::string(std::string_view key)>;

// The e-mail settings of the program state that the report reads.
struct ReportSettings {
    std::string smtpServer;
    std::string smtpEmail;
    std::string smtpName;
    std::string targetAddress;
    std::string advText;
    std::string advAddress;
    bool sendAdv = false;
    bool sendCzEmail = false;  // keep accented letters in SMTP reports
    bool useMailClient = false;
};

enum class ReportRoad { MailClient, Smtp };

// The moments the report names, as local broken-down times.
struct ReportTimes {
    std::tm now{};
    std::tm mailed{};  // meaningful only when the dive has been reported before
    std::tm start{};
};

// The Czech letters the report reduces to ASCII, searched in this order: UTF-8 letter, replacement.
struct LetterPair {
    const char* letter;
    char ascii;
};
extern const std::array<LetterPair, 32> reportLetterTable;

// body followed by piece; unless keepAccents, the letters of the table in piece become ASCII.
std::string appendReportText(std::string body, std::string_view piece, bool keepAccents);

// The subject of the road, unconverted; empty when the dive has neither area nor site.
std::string reportSubject(const logbook::DiveRecord& dive, ReportRoad road, const TextLookup& text);

// The report: the SMTP road takes every piece through appendReportText with sendCzEmail; the
// mail-client road leaves out the SMTP line and converts nothing.
std::string reportBody(const logbook::DiveRecord& dive, ReportRoad road, const ReportSettings& settings,
                       const ReportTimes& times, const std::array<std::string, 12>& monthNames,
                       const TextLookup& text);

// "mailto:" address "?subject=" ... "&body=" ..., every value percent-encoded (line breaks of the
// body as %0D%0A; control characters of the subject become spaces, as in a mail header), so that
// no text of a dive can add or change a field of the link or a header of the mail.
std::string mailtoLink(std::string_view address, std::string_view subject, std::string_view body);

// The checks of the e-mail settings for a road (server, addresses, name); the shape of an address
// and of a server name is checked by common::IsValidEmail and common::IsValidServerName.
bool smtpSettingsComplete(const ReportSettings& settings);

// What keeps an address from being sent as it stands, beyond the shape common::IsValidEmail checks: the
// first fault found, in the order of the enum. An address is written into the SMTP commands and
// headers unquoted and unencoded, so each of these would make the server refuse it.
enum class AddressFault { None, Blank, AngleBracket, NotAscii, ControlCharacter, Special };
AddressFault addressFault(std::string_view address);
// The language key of the reason ("it contains a blank"); null for None.
const char* addressFaultKey(AddressFault fault);
// common::IsValidEmail and no fault.
bool isUsableEmail(std::string_view address);

}  // namespace settings
