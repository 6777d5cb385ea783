#include "settings/logic/smtpclient.h"

#include <array>
#include <chrono>

#include "settings/logic/smtpmessage.h"
#include "settings/logic/smtpreply.h"

namespace settings {
namespace {

// A fully qualified domain name: at least two labels of letters, digits and hyphens, none empty
// or longer than 63, no hyphen at either end of a label, the last label not all digits.
bool isFullyQualified(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    if (name.back() == '.') name.remove_suffix(1);
    std::size_t labels = 0;
    bool lastAllDigits = false;
    while (!name.empty()) {
        const std::size_t dot = name.find('.');
        const std::string_view label = name.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        lastAllDigits = true;
        for (const char c : label) {
            const bool digit = c >= '0' && c <= '9';
            const bool fits = digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!fits) return false;
            lastAllDigits = lastAllDigits && digit;
        }
        ++labels;
        name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    }
    return labels >= 2 && !lastAllDigits;
}

// The time a QUIT after a cancel may take: sending it, and waiting for its reply.
constexpr int quitAfterCancelMs = 400;
// The resolver's answer for the own host name comes from the hosts file or a near name server.
constexpr int nameLookupMs = 3000;

}  // namespace

std::string SmtpClient::heloNameOf(std::string_view hostName, std::string_view canonicalName,
                                   std::string_view addressLiteral) {
    if (isFullyQualified(hostName)) return std::string(hostName);
    if (isFullyQualified(canonicalName)) return std::string(canonicalName);
    if (!addressLiteral.empty()) return std::string(addressLiteral);
    return "[127.0.0.1]";
}

SmtpClient::Result SmtpClient::Send(const std::string& recipient, const std::string& senderAddress,
                                    const std::string& senderName, const std::string& subject,
                                    const std::string& body) {
    if (!ui_) return NoOwner;
    failedReply_.clear();
    ui_->repaint();
    if (!isSafeMailAddress(recipient) || !isSafeMailAddress(senderAddress)) {
        ui_->progress("SMTPMAIL_STR284");
        return UnsafeAddress;
    }

    socket_.setCancelFlag(&cancel_);
    if (cancelled()) return endCancelled();
    if (!socket_.isConnected()) {
        ui_->progress("SMTPMAIL_STR277");
        pending_.clear();
        if (!socket_.connect(serverName_, port_, timeouts_.connectMs)) {
            if (cancelled()) return endCancelled();
            ui_->message("SMTPMAIL_STR278", "SMTPMAIL_STR279", true, {});
            closeConnection();
            return NoConnection;
        }
        ui_->progress("SMTPMAIL_STR280");
        ui_->progress("SMTPMAIL_STR281");
        if (!ReadReply("220", "")) {
            if (cancelled()) return endCancelled();
            ui_->progress("SMTPMAIL_STR282");
        }
        const std::string host = SmtpSocket::localHostName();
        localHostName_ =
            heloNameOf(host, isFullyQualified(host) ? "" : socket_.canonicalHostName(host, nameLookupMs),
                       socket_.localAddressLiteral());
    }
    if (cancelled()) return endCancelled();
    if (!socket_.isConnected()) return WrongReply;

    bool ok = true;
    if (!greeted_) {
        ok = sendLine("HELO " + localHostName_) && ReadReply("250", "");
        // Set whatever the reply: on this connection HELO has been said. A close clears it.
        greeted_ = socket_.isConnected();
    }
    MailMessage message{recipient, senderAddress, senderName, subject, body, date_, utcOffsetMinutes_};
    ok = ok && sendLine("MAIL FROM:<" + senderAddress + ">") && ReadReply("250", "");
    ok = ok && sendLine("RCPT TO:<" + recipient + ">") && ReadReply("250", "251");
    ok = ok && sendLine("DATA") && ReadReply("354", "");
    ok = ok && sendBlock(buildSmtpMessage(message)) && ReadReply("250", "");
    if (cancelled()) return endCancelled();
    if (ok) {
        ui_->progress("SMTPMAIL_STR283");
        return Sent;
    }
    ui_->progress("SMTPMAIL_STR284");
    return WrongReply;
}

void SmtpClient::Quit() {
    socket_.setCancelFlag(&cancel_);
    if (cancelled()) {
        (void)endCancelled();
        return;
    }
    if (socket_.isConnected() && sendLine("QUIT") && !ReadReply("221", "") && !cancelled())
        ui_->message("MSG_HEAD001", "SMTPMAIL_STR285", false, {});
    closeConnection();
}

bool SmtpClient::ReadReply(std::string_view expected, std::string_view alternative) {
    std::array<char, 1024> piece{};
    // One deadline for the whole reply: a server that trickles its bytes cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts_.replyMs);
    SmtpReply reply = parseSmtpReply(pending_);
    while (reply.state == SmtpReply::Incomplete && socket_.isConnected()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        std::size_t received = 0;
        if (socket_.receive(piece.data(), piece.size(), received, static_cast<int>(left.count())) !=
            SmtpSocket::Io::Ok)
            break;
        pending_.append(piece.data(), received);
        reply = parseSmtpReply(pending_);
    }
    // A reply that does not match shows its first line; an endless one shows what came of it.
    const std::string shown = reply.state == SmtpReply::Incomplete ? std::string() : shownReplyLine(pending_);
    // Bytes after the reply's last line belong to no reply.
    pending_.clear();
    // A cancelled wait is no failure of the server's: the caller says goodbye.
    if (cancelled() && reply.state != SmtpReply::Complete) return false;
    if (smtpReplyMatches(reply, expected, alternative)) return true;
    failedReply_ = shown;
    closeConnection();
    if (ui_) ui_->message("MSG_HEAD001", "SMTPMAIL_STR286", false, failedReply_);
    return false;
}

bool SmtpClient::sendLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    return sendBlock(line);
}

bool SmtpClient::sendBlock(std::string_view data) {
    if (!socket_.isConnected()) return false;
    // The wait is bounded; the data goes out whether or not it ended in time, as a full socket
    // then shows up as a missing reply.
    (void)socket_.waitWritable(timeouts_.sendMs);
    const SmtpSocket::Io io = socket_.sendAll(data, timeouts_.sendMs);
    if (io == SmtpSocket::Io::Ok) return true;
    if (io == SmtpSocket::Io::Cancelled) return false;
    closeConnection();
    ui_->message("MSG_HEAD001", "SMTPMAIL_STR286", false, {});
    return false;
}

SmtpClient::Result SmtpClient::endCancelled() {
    if (socket_.isConnected()) {
        // A short goodbye that no cancel cuts: QUIT when the connection still takes it, and its
        // reply when the server gives it at once. What it answers changes nothing.
        socket_.setCancelFlag(nullptr);
        pending_.clear();
        if (socket_.sendAll("QUIT\r\n", quitAfterCancelMs) == SmtpSocket::Io::Ok) {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(quitAfterCancelMs);
            std::array<char, 1024> piece{};
            while (parseSmtpReply(pending_).state == SmtpReply::Incomplete) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                std::size_t received = 0;
                if (left.count() <= 0 ||
                    socket_.receive(piece.data(), piece.size(), received, static_cast<int>(left.count())) !=
                        SmtpSocket::Io::Ok)
                    break;
                pending_.append(piece.data(), received);
            }
        }
        socket_.setCancelFlag(&cancel_);
    }
    closeConnection();
    return Cancelled;
}

void SmtpClient::closeConnection() {
    socket_.close();
    pending_.clear();
    greeted_ = false;
}

}  // namespace settings
