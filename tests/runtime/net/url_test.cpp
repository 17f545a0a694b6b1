/*
 * Runs parse_http_url over two tables: addresses that must parse, with the origin and target
 * expected, and addresses that must be refused, with a fragment of the reason. Each row is parsed
 * on its own, and its text is printed when a check fails.
 */
#include "runtime/net/url.h"

#include <gtest/gtest.h>

#include <string>

namespace cb::runtime {
namespace {
using namespace std::string_literals;

TEST(ParseHttpUrl, ReadsSchemeHostPortAndTarget) {
    struct Case {
        std::string text;
        std::string origin;
        std::string target;
    };
    for (const Case& c : {
             // The scheme matches in any case and comes out in lower case, while the host keeps
             // its spelling. A missing or empty port becomes 443 or 80 by scheme, a fragment is
             // dropped, and a query without a path gets a "/" in front.
             Case{"https://example.com/a?b=c", "https://example.com:443", "/a?b=c"},
             Case{"HTTP://Example.com", "http://Example.com:80", "/"},
             Case{"hTTpS://cdn.example.com:8443/img/bus.png#top", "https://cdn.example.com:8443", "/img/bus.png"},
             Case{"http://127.0.0.1:8080?x=1", "http://127.0.0.1:8080", "/?x=1"},
             Case{"http://[::1]:9000/p", "http://[::1]:9000", "/p"},
             Case{"http://host:/p", "http://host:80", "/p"},
         }) {
        std::string problem;
        const auto url = parse_http_url(c.text, &problem);
        // Stops the test here on failure, because the next lines dereference url.
        ASSERT_TRUE(url.has_value()) << c.text << ": " << problem;
        EXPECT_EQ(url->origin(), c.origin) << c.text;
        EXPECT_EQ(url->target, c.target) << c.text;
    }
}

TEST(ParseHttpUrl, RefusesOtherSchemesAndMalformedAddresses) {
    struct Case {
        std::string text;
        std::string problem;  // part of the reason given
    };
    // The s suffix on the "\0" row keeps the NUL inside the string; without it the text would end
    // at the slash and be a good address. Ports 0 and 65536 sit just outside the accepted range.
    for (const Case& c : {
             Case{"file:///etc/passwd", "only http and https"},
             Case{"javascript:alert(1)", "only http and https"},
             Case{"ftp://example.com/", "only http and https"},
             Case{"mailto:someone@example.com", "only http and https"},
             Case{"http://x y", "whitespace"},
             Case{"http://x\ny", "whitespace"},
             Case{" https://example.com", "whitespace"},
             Case{"https://example.com/\x7f", "control"},
             Case{"https://example.com/\0"s, "control"},
             Case{"", "empty"},
             Case{"example.com/path", "no scheme"},
             Case{"http:example.com", "no host"},
             Case{"https://", "no host"},
             Case{"https://:443/", "no host"},
             Case{"https://trusted.example@elsewhere.example/", "user name"},
             Case{"https://exa%6dple.com/", "malformed host"},
             Case{"https://example.com\\@evil/", "user name"},
             Case{"https://example.com:0/", "port"},
             Case{"https://example.com:65536/", "port"},
             Case{"https://example.com:+80/", "port"},
             Case{"https://example.com:80x/", "port"},
             Case{"http://[::1/", "malformed host"},
         }) {
        std::string problem;
        EXPECT_FALSE(parse_http_url(c.text, &problem).has_value()) << c.text;
        // Only a fragment is looked for, so the message can be reworded around it.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
    }
}

}  // namespace
}  // namespace cb::runtime
