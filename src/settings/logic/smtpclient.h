// The SMTP client: sends one text message to one recipient over plain SMTP, step by step, and
// reports its progress and failures through the interface its window hands down. Every wait is
// bounded, each reply by one deadline for the whole of it; the connection state and the HELO state
// are cleared together whenever it closes. The exchange runs on whatever thread calls Send and
// Quit; Cancel may come from any other thread and ends the exchange within a fraction of a second.
#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <string_view>

#include "settings/logic/smtpsocket.h"

namespace settings {

// What the client shows; the status window implements it.
class SmtpClientUi {
public:
    virtual ~SmtpClientUi() = default;
    // Appends the language text of key as the newest progress line.
    virtual void progress(const char* key) = 0;
    // A message box: error true for the error icon, else the information icon; OK button. A
    // failure the server gave a reason for carries its reply line (shownReplyLine), else empty.
    virtual void message(const char* captionKey, const char* textKey, bool error,
                         std::string_view serverReply) = 0;
    virtual void repaint() {}
};

struct SmtpTimeouts {
    int connectMs = 30000;
    int replyMs = 120000;
    int sendMs = 180000;  // wait for room before each line or block
};

constexpr int defaultSmtpPort = 25;

class SmtpClient {
public:
    enum Result {
        Sent = 0,
        NoOwner = -1,
        NoConnection = -2,
        WrongReply = -3,
        UnsafeAddress = -4,  // refused before connecting: an address would change the commands
        Cancelled = -5,      // the user ended the exchange; QUIT was sent while the connection answered
    };

    // ui null: the client has no window and does nothing.
    explicit SmtpClient(SmtpClientUi* ui) : ui_(ui) {}

    void SetServer(std::string server) { serverName_ = std::move(server); }
    const std::string& server() const { return serverName_; }
    void SetPort(int port) { port_ = port; }
    void SetTimeouts(const SmtpTimeouts& timeouts) { timeouts_ = timeouts; }
    // The Date header's time and the UTC offset of the local time it is written in.
    void SetDate(std::time_t date, int utcOffsetMinutes) {
        date_ = date;
        utcOffsetMinutes_ = utcOffsetMinutes;
    }

    [[nodiscard]] Result Send(const std::string& recipient, const std::string& senderAddress,
                              const std::string& senderName, const std::string& subject,
                              const std::string& body);
    // Sends QUIT once while connected, then closes.
    void Quit();
    // Ends the running exchange: the wait in progress stops, QUIT goes out while the connection
    // is open (its reply awaited briefly) and Send returns Cancelled. Safe from any thread.
    void Cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_.load(); }
    // Reads one reply; a reply that does not match, or none in time, closes the connection.
    bool ReadReply(std::string_view expected, std::string_view alternative);

    // The reply line (shownReplyLine) that ended the last exchange, when a reply did not match;
    // empty when it ended otherwise or no reply came.
    const std::string& failedReply() const { return failedReply_; }

    bool connected() const { return socket_.isConnected(); }
    bool greeted() const { return greeted_; }

    // The name sent with HELO: the host name when it is a fully qualified domain name, else the
    // resolver's canonical name when that is one, else the address literal of the connection's
    // local end (strict servers refuse a bare single-label name).
    static std::string heloNameOf(std::string_view hostName, std::string_view canonicalName,
                                  std::string_view addressLiteral);

private:
    bool sendLine(std::string_view text);
    bool sendBlock(std::string_view data);
    void closeConnection();
    Result endCancelled();

    SmtpClientUi* ui_;
    SmtpSocket socket_;
    std::string serverName_ = "localhost";
    std::string localHostName_;
    std::string pending_;  // received bytes not yet part of a reply
    std::string failedReply_;
    int port_ = defaultSmtpPort;
    SmtpTimeouts timeouts_;
    std::time_t date_ = 0;
    int utcOffsetMinutes_ = 0;
    bool greeted_ = false;
    std::atomic<bool> cancel_{false};
};

}  // namespace settings
