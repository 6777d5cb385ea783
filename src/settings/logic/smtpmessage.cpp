#include "settings/logic/smtpmessage.h"

#include <array>
#include <cstdio>
#include <vector>

#include "platform/utf8.h"

namespace settings {
namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Bytes of the UTF-8 character that starts at text[i] (1 for a stray byte).
std::size_t characterLength(std::string_view text, std::size_t i) {
    char32_t cp = 0;
    const std::size_t length = platform::decodeUtf8(text, i, cp);
    return length == 0 ? 1 : length;
}

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// A display name as RFC 5322 wants it: a quoted string for ASCII, encoded words otherwise.
std::string displayName(std::string_view name) {
    // Encoded words also fold a name too long for one header line.
    if (!platform::isAscii(name) || name.size() > maxSmtpLineOctets / 2) return encodedWords(name);
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The body's lines, split at LF, CR LF or a lone CR.
std::vector<std::string_view> bodyLines(std::string_view body) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\r' && body[i] != '\n') continue;
        lines.push_back(body.substr(start, i - start));
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(body.substr(start));
    return lines;
}

// Appends one body line, folded into pieces SMTP can carry (never splitting a character), each
// dot-stuffed; a piece that will be stuffed is one octet shorter so that it still fits.
void appendFolded(std::string& out, std::string_view line) {
    do {
        const std::size_t limit = !line.empty() && line[0] == '.' ? maxSmtpLineOctets - 1 : maxSmtpLineOctets;
        std::size_t cut = 0;
        while (cut < line.size()) {
            const std::size_t n = characterLength(line, cut);
            if (cut + n > limit) break;
            cut += n;
        }
        if (!line.empty() && line[0] == '.') out += '.';
        out.append(line.substr(0, cut));
        out += "\r\n";
        line.remove_prefix(cut);
    } while (!line.empty());
}

}  // namespace

bool isSafeMailAddress(std::string_view address) {
    if (address.empty()) return false;
    for (const char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (isControl(u) || c == ' ' || c == '<' || c == '>') return false;
    }
    return true;
}

std::string cleanHeaderValue(std::string_view value) {
    std::string out(value);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c))) c = ' ';
    return out;
}

std::string formatMailDate(std::time_t date, int utcOffsetMinutes) {
    static constexpr std::array<const char*, 7> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t local = date + static_cast<std::time_t>(utcOffsetMinutes) * 60;
    std::tm t{};
    gmtime_r(&local, &t);
    const int offset = utcOffsetMinutes < 0 ? -utcOffsetMinutes : utcOffsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[t.tm_wday % 7],
                  t.tm_mday, months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                  utcOffsetMinutes < 0 ? '-' : '+', offset / 60 % 100, offset % 60);
    return text;
}

std::string encodedWords(std::string_view text) {
    // "=?UTF-8?B?" + "?=" is 12 characters; 45 bytes of text give 60 of base64: 72 in all.
    constexpr std::size_t chunkBytes = 45;
    std::string out;
    std::size_t i = 0;
    do {
        std::size_t end = i;
        while (end < text.size()) {
            const std::size_t n = characterLength(text, end);
            if (end + n - i > chunkBytes) break;
            end += n;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(text.substr(i, end - i)) + "?=";
        i = end;
    } while (i < text.size());
    return out;
}

std::vector<std::string> quotedPrintableLines(std::string_view line) {
    constexpr std::size_t maxLine = 76;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // White space at a line's end would be dropped on the way: it is encoded there.
        const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
        const std::string token =
            plain ? std::string(1, static_cast<char>(c)) : std::string{'=', hex[c >> 4], hex[c & 15]};
        // A soft break takes one character: a line that goes on holds at most 75.
        const std::size_t room = last ? maxLine : maxLine - 1;
        if (lines.back().size() + token.size() > room) {
            std::string& full = lines.back();
            // A blank at the end of a broken line is kept by the "=" after it.
            full += '=';
            lines.emplace_back();
        }
        lines.back() += token;
    }
    return lines;
}

std::string buildSmtpMessage(const MailMessage& message) {
    const std::string name = cleanHeaderValue(message.fromName);
    const std::string subject = cleanHeaderValue(message.subject);
    const bool mime =
        !platform::isAscii(name) || !platform::isAscii(subject) || !platform::isAscii(message.body);

    std::string out;
    out += "To: " + cleanHeaderValue(message.recipient) + "\r\n";
    out += "From: " + displayName(name) + " <" + cleanHeaderValue(message.fromAddress) + ">\r\n";
    const bool plainSubject = platform::isAscii(subject) && subject.size() + 9 <= maxSmtpLineOctets;
    out += "Subject: " + (plainSubject ? subject : encodedWords(subject)) + "\r\n";
    out += "Date: " + formatMailDate(message.date, message.utcOffsetMinutes) + "\r\n";
    const bool quoted = !platform::isAscii(message.body);
    if (mime) {
        out += "MIME-Version: 1.0\r\n";
        out += "Content-Type: text/plain; charset=UTF-8\r\n";
        out += quoted ? "Content-Transfer-Encoding: quoted-printable\r\n"
                      : "Content-Transfer-Encoding: 7bit\r\n";
    }
    out += "\r\n";
    for (const std::string_view line : bodyLines(message.body)) {
        if (!quoted) {
            appendFolded(out, line);
            continue;
        }
        for (const std::string& piece : quotedPrintableLines(line)) appendFolded(out, piece);
    }
    // The last body line's CR LF is the line break before the end line.
    out += ".\r\n";
    return out;
}

}  // namespace settings
