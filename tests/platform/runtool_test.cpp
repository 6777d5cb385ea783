// The one runner of system tools: output and exit status, and the time limit, which holds also
// for a tool that closes its output and goes on.
#include "platform/runtool.h"

#include <gtest/gtest.h>

namespace {

TEST(RunTool, GivesOutputAndStatusAndEndsARunawayTool) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{"printf", "a:b"}, 0, "a:b"},
        {{"false"}, 1, ""},
        {{"no-such-program-here"}, -1, ""},
        {{"cat"}, 0, ""},                               // its input is empty, never ours
        {{"sleep", "20"}, platform::toolNoAnswer, ""},  // out of time: said apart from a failure
        {{"sh", "-c", "printf early; exec >&-; sleep 3"}, platform::toolNoAnswer, "early"},
        {{"sh", "-c", "kill -9 $$"}, -1, ""},
    };
    for (const Case& c : cases) {
        std::string out = "left from before";
        EXPECT_EQ(platform::runToolWithin(c.arguments, &out, 300), c.status) << c.arguments[0];
        EXPECT_EQ(out, c.output) << c.arguments[0];
    }
    EXPECT_TRUE(platform::runTool({"true"}));
    EXPECT_FALSE(platform::runTool({"false"}));
}

}  // namespace
