/*
 * Exercises parse_batch, which turns a body of JSON lines into either a Batch or a BatchError,
 * together with is_install_id. Well-formed lines are built around one shared install id, so a case
 * spells out only the fields it varies. Failures are checked by line number and by a fragment of
 * the message, and the limits are tried on both sides of their edge.
 */
#include "collector/batch.h"

#include <gtest/gtest.h>

namespace citybus::collector {
namespace {

const std::string kInstall = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Supplies the opening brace, the install field with its comma, the closing brace and the newline,
// so the argument is bare fields with no comma at either end.
std::string line(const std::string& fields) { return R"({"install":")" + kInstall + R"(",)" + fields + "}\n"; }

TEST(CollectorBatch, ReadsEveryLineWithItsTypedParameters) {
    const std::string body =
        line(
            R"("seq":7,"time":1.5,"name":"MissionClear","params":{"coins":18644,"ratio":0.5,"first":true,"bus":"City Bus","nan":null},"dropped":3)") +
        line(R"("seq":8,"time":2,"name":"Pause")");
    const auto parsed = parse_batch(body);
    ASSERT_TRUE(std::holds_alternative<Batch>(parsed)) << std::get<BatchError>(parsed).message;
    const Batch& b = std::get<Batch>(parsed);
    EXPECT_EQ(b.install, kInstall);
    // Only the first line carries "dropped"; the second leaves it out and does not reset it.
    EXPECT_EQ(b.dropped, 3);
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[0].seq, 7);
    EXPECT_EQ(b.events[0].name, "MissionClear");
    // Compared as exact text: the keys come out sorted, although the line gives coins first and
    // bus fourth.
    EXPECT_EQ(b.events[0].params_json, R"({"bus":"City Bus","coins":18644,"first":true,"nan":null,"ratio":0.5})");
    EXPECT_EQ(b.events[1].time, 2.0);
    // A line without "params" yields an empty object, not an empty string.
    EXPECT_EQ(b.events[1].params_json, "{}");
}

TEST(CollectorBatch, RejectsTheWholeBatchForOneBadLine) {
    const std::string good = line(R"("seq":1,"time":0,"name":"A")");
    const struct {
        std::string body;
        // Counted from 1; 0 stands for an error of the body as a whole, such as an empty one.
        std::size_t line;
        std::string says;
    } cases[] = {
        {"", 0, "no event"},
        {good + "not json\n", 2, "not JSON"},
        {good + "\n" + line(R"("seq":3,"time":0,"name":"A")"), 2, "empty"},
        {good + "[1,2]\n", 2, "not a JSON object"},
        {line(R"("seq":"1","time":0,"name":"A")"), 1, "\"seq\""},
        {line(R"("seq":0,"time":0,"name":"A")"), 1, "not positive"},
        {line(R"("seq":1.5,"time":0,"name":"A")"), 1, "\"seq\""},
        {line(R"("seq":18446744073709551615,"time":0,"name":"A")"), 1, "\"seq\""},
        {good + line(R"("seq":1,"time":0,"name":"B")"), 2, "repeats"},
        {line(R"("seq":1,"time":"now","name":"A")"), 1, "\"time\""},
        {line(R"("seq":1,"time":0,"name":"drop table")"), 1, "\"name\""},
        {line(R"("seq":1,"time":0,"name":"")"), 1, "\"name\""},
        {line(R"("seq":1,"time":0,"name":")" + std::string(65, 'a') + "\""), 1, "\"name\""},
        {line(R"("seq":1,"time":0,"name":"A","params":[1])"), 1, "\"params\""},
        {line(R"("seq":1,"time":0,"name":"A","params":{"x":[1]})"), 1, "neither"},
        {line(R"("seq":1,"time":0,"name":"A","params":{"x":{"y":1}})"), 1, "neither"},
        {line(R"("seq":1,"time":0,"name":"A","params":{"a b":1})"), 1, "name"},
        {line(R"("seq":1,"time":0,"name":"A","params":{"x":")" + std::string(1025, 'a') + "\"}"), 1, "longer"},
        {line(R"("seq":1,"time":0,"name":"A","params":{"x":"a\u0000b"})"), 1, "NUL"},
        {line(R"("seq":1,"time":0,"name":"A","dropped":-1)"), 1, "\"dropped\""},
        {line(R"("seq":1,"time":0,"name":"A","extra":1)"), 1, "field"},
        {R"({"install":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","seq":1,"time":0,"name":"A"})", 1, "install id"},
        {good + R"({"install":"11111111-2222-4333-8444-555555555555","seq":2,"time":0,"name":"A"})", 2, "differs"},
        {good + "{\"install\":\"" + kInstall + "\",\"seq\":2,\"time\":0,\"name\":\"\xff\"}\n", 2, "not JSON"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_batch(c.body);
        // Must be fatal, because std::get below throws when the batch was accepted.
        ASSERT_TRUE(std::holds_alternative<BatchError>(parsed)) << c.body;
        const BatchError& e = std::get<BatchError>(parsed);
        EXPECT_EQ(e.line, c.line) << c.body;
        EXPECT_NE(e.message.find(c.says), std::string::npos) << e.message << " for " << c.body;
    }
}

TEST(CollectorBatch, HoldsToItsLimits) {
    BatchLimits limits;
    limits.max_events = 2;
    std::string body;
    for (int i = 1; i <= 3; ++i) body += line(R"("seq":)" + std::to_string(i) + R"(,"time":0,"name":"A")");
    auto parsed = parse_batch(body, limits);
    ASSERT_TRUE(std::holds_alternative<BatchError>(parsed));
    EXPECT_EQ(std::get<BatchError>(parsed).line, 3u);

    // One byte under the body's size is refused and the exact size is accepted, so the limit is
    // inclusive. max_events goes up to 10 so that the three events cannot be the cause.
    limits.max_bytes = body.size() - 1;
    limits.max_events = 10;
    parsed = parse_batch(body, limits);
    ASSERT_TRUE(std::holds_alternative<BatchError>(parsed));
    EXPECT_EQ(std::get<BatchError>(parsed).line, 0u);
    limits.max_bytes = body.size();
    EXPECT_TRUE(std::holds_alternative<Batch>(parse_batch(body, limits)));
}

TEST(CollectorBatch, KnowsAnInstallId) {
    EXPECT_TRUE(is_install_id(kInstall));
    EXPECT_FALSE(is_install_id(kInstall.substr(1)));
    EXPECT_FALSE(is_install_id("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g"));
    // Still 36 characters, but with a 0 where the first hyphen belongs, so a check of length and
    // digits alone would miss it.
    EXPECT_FALSE(is_install_id("0a1b2c3d04e5f-4a6b-8c7d-9e0f1a2b3c4d"));
}

}  // namespace
}  // namespace citybus::collector
