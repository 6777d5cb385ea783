// The SMTP client's status window: the exchange runs on a worker thread while the event loop goes
// on, and Cancel ends it within a second at every step, saying QUIT when the connection answers.
#include "settings/smtpmail.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>

#include "common/langstore.h"
#include "common/wutils.h"
#include "logic/smtptestsupport.h"
#include "testsupport/scripteddialogs.h"
#include "testsupport/shots.h"

namespace {

using Clock = std::chrono::steady_clock;
using Step = smtptest::ScriptedServer::Step;

// The steps of a sending, each with the server's answer; the last is the QUIT of SMTPMail::Quit.
std::vector<Step> fullScript() {
    return {{Step::Nothing, {"220 hi\r\n"}}, {Step::Line, {"250 hello\r\n"}},
            {Step::Line, {"250 ok\r\n"}},    {Step::Line, {"250 ok\r\n"}},
            {Step::Line, {"354 go\r\n"}},    {Step::Data, {"250 queued\r\n"}},
            {Step::Line, {"221 bye\r\n"}}};
}

// The script answering every step before `silent` and then nothing at all.
std::vector<Step> silentFrom(std::size_t silent) {
    std::vector<Step> script = fullScript();
    script.resize(silent + 1);
    script[silent].send.clear();
    return script;
}

// A loopback listener whose queue is full, so that a further connect waits without an answer.
struct FullListener {
    FullListener() {
        fd = smtptest::detail::listenLoopback(port);
        ::listen(fd, 0);
        for (int i = 0; i < 4; ++i) {
            auto* keep = new settings::SmtpSocket;
            if (keep->connect("127.0.0.1", port, 200))
                fillers.emplace_back(keep);
            else
                delete keep;
        }
    }
    ~FullListener() { ::close(fd); }
    int fd = -1;
    int port = 0;
    std::vector<std::unique_ptr<settings::SmtpSocket>> fillers;
};

class StatusWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(common::LangStore::load(PELAGORDIN_LNG_DIR "/English.LNG", store),
                  common::LangStore::LoadResult::Loaded);
        utils.Init(&store);
        owner.resize(400, 300);
        owner.show();
    }
    void TearDown() override { EXPECT_TRUE(dialogs.done()); }

    // The client's time-outs: a cancel that took effect only when one ran out would take it whole,
    // so the bound on the time after Cancel (afterCancelLimit) has all the room a loaded or
    // sanitized run needs and still tells the two apart.
    static constexpr int timeOutMs = 30000;
    static constexpr std::chrono::seconds afterCancelLimit{10};

    struct Outcome {
        int result = 0;
        Clock::duration afterCancel{};
        // Timer ticks of the event loop while the exchange ran: a blocked loop gives none or one;
        // a loop that runs gives several even on a loaded machine under the sanitizers.
        int ticks = 0;
        int linesAtCancel = 0;  // progress lines shown when Cancel was pressed
    };

    // Sends through the window to port (after a sending that the server accepts when quitting),
    // pressing Cancel once the exchange waits: when waiting() holds and the event loop has ticked
    // a few times during the exchange. A wait that never comes is given up after 10 s and Cancel
    // is pressed anyway, so the test fails on what it sees instead of hanging.
    Outcome cancelWhenWaiting(int port, bool duringQuit, const std::function<bool(SMTPMail&)>& waiting) {
        SMTPMail smtp(utils, &owner);
        smtp.SetServer("127.0.0.1");
        smtp.client().SetPort(port);
        smtp.client().SetTimeouts({timeOutMs, timeOutMs, timeOutMs});
        smtp.SetTexts();
        smtp.SetVisible(true);
        const auto send = [&smtp] {
            return smtp.Send("buddy@example.org", "diver@example.org", "Jan", "Dive", "body");
        };
        if (duringQuit) {
            EXPECT_EQ(smtp.RunExchange(send), settings::SmtpClient::Sent);
        }
        Outcome outcome;
        Clock::time_point cancelled;
        const Clock::time_point givenUp = Clock::now() + std::chrono::seconds(10);
        bool pressed = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++outcome.ticks;
            if (pressed || ((outcome.ticks < 4 || !waiting(smtp)) && Clock::now() < givenUp)) return;
            pressed = true;
            outcome.linesAtCancel = smtp.lb_progress->count();
            (void)testsupport::photograph(smtp, "smtpmail_waiting.png");
            cancelled = Clock::now();
            EXPECT_TRUE(smtp.cb_cancel->isEnabled());
            smtp.cb_cancel->click();
        });
        ticker.start(20);
        outcome.result = duringQuit ? smtp.RunExchange([&smtp] {
            smtp.Quit();
            return smtp.client().cancelled() ? int{settings::SmtpClient::Cancelled} : 0;
        })
                                    : smtp.RunExchange(send);
        outcome.afterCancel = Clock::now() - cancelled;
        EXPECT_TRUE(pressed) << "the exchange ended before Cancel was pressed";
        EXPECT_FALSE(smtp.client().connected());
        return outcome;
    }

    common::LangStore store;
    common::WUtils utils;
    testsupport::ScriptedDialogs dialogs;
    QWidget owner;
};

TEST_F(StatusWindow, CancelEndsTheExchangeAtOnceAtEveryStepWhileTheEventLoopRuns) {
    const char* names[] = {"greeting", "HELO", "MAIL FROM", "RCPT TO", "DATA", "message", "QUIT"};
    for (std::size_t silent = 0; silent < 7; ++silent) {
        SCOPED_TRACE(names[silent]);
        smtptest::ScriptedServer server(silentFrom(silent));
        // The connection's three lines are shown before the client waits at any step; the QUIT
        // of the second exchange follows the lines of the first.
        const Outcome outcome =
            cancelWhenWaiting(server.port(), silent == 6, [&server, silent](SMTPMail& smtp) {
                return server.fallenSilent() && (silent == 6 || smtp.lb_progress->count() >= 3);
            });
        EXPECT_EQ(outcome.result, settings::SmtpClient::Cancelled);
        EXPECT_LT(outcome.afterCancel, afterCancelLimit);
        EXPECT_GE(outcome.ticks, 4);
        // The lines of the connection came while the exchange ran, not at its end.
        if (silent < 6) {
            EXPECT_EQ(outcome.linesAtCancel, 3);
        }
        const std::string got = server.received();
        // The connection still answered: the client said goodbye (once).
        EXPECT_TRUE(got.ends_with("QUIT\r\n")) << got;
        EXPECT_EQ(got.find("QUIT"), got.size() - 6) << got;
    }
}

TEST_F(StatusWindow, CancelEndsAConnectionThatGetsNoAnswer) {
    FullListener listener;
    const Outcome outcome = cancelWhenWaiting(listener.port, false,
                                              [](SMTPMail& smtp) { return smtp.lb_progress->count() >= 1; });
    EXPECT_EQ(outcome.result, settings::SmtpClient::Cancelled);
    EXPECT_LT(outcome.afterCancel, afterCancelLimit);
    EXPECT_GE(outcome.ticks, 4);
    EXPECT_EQ(outcome.linesAtCancel, 1);  // connecting
}

}  // namespace
