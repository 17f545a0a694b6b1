/*
 * Checks case by case that quote_for_log puts a text in double quotes and escapes whatever could
 * split or blur a log line, while UTF-8 letters pass unchanged.
 */
#include "runtime/host/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace cb::runtime {
namespace {

TEST(QuoteForLog, QuotesAndEscapesSoThatOneLineStaysOneLine) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string expected;
    };
    // The s suffix on the nul case keeps its full length; built from a plain literal, the string
    // would end at the zero byte.
    for (const Case& c : {
             Case{"plain", "\"plain\""},
             Case{"", "\"\""},
             Case{"a\nb", "\"a\\nb\""},
             Case{"tab\there\r", "\"tab\\there\\r\""},
             Case{"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
             Case{"nul\0bell\a del\x7f"s, "\"nul\\x00bell\\x07 del\\x7f\""},
             Case{"Straße", "\"Straße\""},
         }) {
        const std::string quoted = quote_for_log(c.text);
        EXPECT_EQ(quoted, c.expected);
        EXPECT_EQ(quoted.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace cb::runtime
