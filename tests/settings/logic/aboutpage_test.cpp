// The about page's version text and the links it hands to the opener.
#include "settings/logic/aboutpage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "testsupport/maptexts.h"

namespace {

using testsupport::MapTexts;

TEST(AboutPage, VersionTextFromTheTwoFormats) {
    // The version format takes the first number, and the revision format takes the other four; the
    // two are joined by a space. Example: {2, 6, 5, 4, 13} gives version 2 and 6, 5.4.13.
    const settings::VersionNumbers numbers{2, 6, 5, 4, 13};
    struct Case {
        const char* name;
        std::map<std::string, std::string, std::less<>> texts;
        std::string expected;
    };
    // A format whose conversions are not exactly the integers it is given is kept verbatim, as
    // both parts of the third case show. A missing key shows as ? followed by the key.
    const Case cases[] = {
        {"Czech",
         {{"AUTOR_STR002", "Pelagordin verze %d"}, {"AUTOR_STR001", "(formát deníku %d, revize %d.%d.%d)"}},
         "Pelagordin verze 2 (formát deníku 6, revize 5.4.13)"},
        {"widths and zeros",
         {{"AUTOR_STR002", "v%02d"}, {"AUTOR_STR001", "%d/%d.%02d.%03d"}},
         "v02 6/5.04.013"},
        {"a text that asks for other arguments stands as it is",
         {{"AUTOR_STR002", "verze %s"}, {"AUTOR_STR001", "%d.%d"}},
         "verze %s %d.%d"},
        {"missing keys", {}, "?AUTOR_STR002 ?AUTOR_STR001"},
    };
    for (const Case& c : cases) {
        MapTexts texts;
        texts.texts = c.texts;
        EXPECT_EQ(settings::aboutVersionText(texts, numbers), c.expected) << c.name;
    }
}

TEST(AboutPage, TheMailLinkKeepsEachTextInItsField) {
    struct Case {
        std::string address;
        std::string subject;
        std::string body;
        std::string expected;
    };
    // Address, subject and body are each percent-encoded as UTF-8, so ?, &, = and # inside a text
    // cannot open a field of their own. The @ in the address stays, and a line break in the body
    // becomes %0D%0A.
    const Case cases[] = {
        {"pelagordin@example.org", "Pelagordin - náměty", "Dobrý den,\n\n",
         "mailto:pelagordin@example.org?subject=Pelagordin%20-%20n%C3%A1m%C4%9Bty"
         "&body=Dobr%C3%BD%20den%2C%0D%0A%0D%0A"},
        // A missing key's text, and texts that would add fields or recipients of their own.
        {"?AUTOR_TEXT013", "?AUTOR_TEXT018", "?AUTOR_TEXT019",
         "mailto:%3FAUTOR_TEXT013?subject=%3FAUTOR_TEXT018&body=%3FAUTOR_TEXT019"},
        {"a@b.cz?cc=x@y.cz", "A&body=B", "#x=1+2",
         "mailto:a@b.cz%3Fcc%3Dx@y.cz?subject=A%26body%3DB&body=%23x%3D1%2B2"},
        {"", "", "", "mailto:?subject=&body="},
    };
    for (const Case& c : cases) {
        MapTexts texts;
        texts.texts = {{"AUTOR_TEXT018", c.subject}, {"AUTOR_TEXT019", c.body}};
        EXPECT_EQ(settings::aboutMailLink(texts, c.address), c.expected) << c.address;
    }
}

TEST(AboutPage, TheWebLinkIsHttpWithUnsafeCharactersEncoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"www.example.org/pelagordin", "http://www.example.org/pelagordin"},
        {"example.org:8080/a/b?x=1&y=2#top", "http://example.org:8080/a/b?x=1&y=2#top"},
        {"example.org/už ne", "http://example.org/u%C5%BE%20ne"},
        {"example.org/a%20b", "http://example.org/a%20b"},
        {"x.cz/<script>\"{|}\\^`", "http://x.cz/%3Cscript%3E%22%7B%7C%7D%5C%5E%60"},
        {std::string("x.cz/\r\n\t\x7f", 9), "http://x.cz/%0D%0A%09%7F"},
        {"?AUTOR_TEXT014", "http://?AUTOR_TEXT014"},
        {"", "http://"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(settings::aboutWebLink(address), expected) << address;
}

}  // namespace
