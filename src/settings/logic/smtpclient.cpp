#include "settings/logic/smtpclient.h"

#include <array>

#include "settings/logic/smtpmessage.h"
#include "settings/logic/smtpreply.h"

namespace settings {
namespace {

// A host name fit for the HELO line; anything else is replaced by a neutral name.
std::string heloName(std::string name) {
    if (name.empty() || name.size() > 255) return "localhost";
    for (const char c : name) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '.' || c == '-' || c == '_';
        if (!fits) return "localhost";
    }
    return name;
}

}  // namespace

SmtpClient::Result SmtpClient::Send(const std::string& recipient, const std::string& senderAddress,
                                    const std::string& senderName, const std::string& subject,
                                    const std::string& body) {
    if (!ui_) return NoOwner;
    ui_->repaint();
    if (!isSafeMailAddress(recipient) || !isSafeMailAddress(senderAddress)) {
        ui_->progress("SMTPMAIL_STR284");
        return UnsafeAddress;
    }

    if (!socket_.isConnected()) {
        ui_->progress("SMTPMAIL_STR277");
        pending_.clear();
        if (!socket_.connect(serverName_, port_, timeouts_.connectMs)) {
            ui_->message("SMTPMAIL_STR278", "SMTPMAIL_STR279", true);
            closeConnection();
            return NoConnection;
        }
        ui_->progress("SMTPMAIL_STR280");
        ui_->progress("SMTPMAIL_STR281");
        if (!ReadReply("220", "")) ui_->progress("SMTPMAIL_STR282");
        localHostName_ = heloName(SmtpSocket::localHostName());
    }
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
    if (ok) {
        ui_->progress("SMTPMAIL_STR283");
        return Sent;
    }
    ui_->progress("SMTPMAIL_STR284");
    return WrongReply;
}

void SmtpClient::Quit() {
    if (socket_.isConnected() && sendLine("QUIT") && !ReadReply("221", ""))
        ui_->message("MSG_HEAD001", "SMTPMAIL_STR285", false);
    closeConnection();
}

bool SmtpClient::ReadReply(std::string_view expected, std::string_view alternative) {
    std::array<char, 1024> piece{};
    SmtpReply reply = parseSmtpReply(pending_);
    while (reply.state == SmtpReply::Incomplete && socket_.isConnected()) {
        std::size_t received = 0;
        if (socket_.receive(piece.data(), piece.size(), received, timeouts_.replyMs) != SmtpSocket::Io::Ok)
            break;
        pending_.append(piece.data(), received);
        reply = parseSmtpReply(pending_);
    }
    // Bytes after the reply's last line belong to no reply.
    pending_.clear();
    if (smtpReplyMatches(reply, expected, alternative)) return true;
    closeConnection();
    if (ui_) ui_->message("MSG_HEAD001", "SMTPMAIL_STR286", false);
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
    if (socket_.sendAll(data, timeouts_.sendMs) == SmtpSocket::Io::Ok) return true;
    closeConnection();
    ui_->message("MSG_HEAD001", "SMTPMAIL_STR286", false);
    return false;
}

void SmtpClient::closeConnection() {
    socket_.close();
    pending_.clear();
    greeted_ = false;
}

}  // namespace settings
