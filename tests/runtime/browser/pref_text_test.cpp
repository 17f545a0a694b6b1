/*
 * Checks the text form of stored values in both directions: what encode_pref writes must decode to
 * an equal value, and malformed text must decode to nothing.
 */
#include "runtime/browser/pref_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace cb::browser {
namespace {

TEST(PrefText, EveryValueReadsBackAsWritten) {
    const StoredValue values[] = {std::int32_t{0},
                                  std::int32_t{-1},
                                  std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::string(),
                                  std::string("i:12"),
                                  std::string("Yellow bus \xc3\xa9 \n with: colons")};
    for (const StoredValue& v : values) EXPECT_EQ(decode_pref(encode_pref(v)), v) << encode_pref(v);
}

// 2147483648 and -2147483649 lie one past either end of a 32-bit integer, so overflow is refused,
// not wrapped.
TEST(PrefText, AnythingElseIsRefused) {
    for (const char* text : {"", "i:", "i:12x", "i: 12", "i:+5", "i:2147483648", "i:-2147483649", "12", "x:1", "s"})
        EXPECT_FALSE(decode_pref(text).has_value()) << text;
}

}  // namespace
}  // namespace cb::browser
