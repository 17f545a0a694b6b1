/*
 * Checks CB_ASSERT in both kinds of build by counting how often its condition is evaluated: once
 * where asserts are compiled in, not at all where they are not.
 */
#include "platform/assert.h"

#include <gtest/gtest.h>

namespace {

int evaluations = 0;
bool counted(bool value) {
    ++evaluations;
    return value;
}

#if CB_ASSERTS

TEST(AssertDeathTest, ABrokenInvariantStopsNamingTheLineTheConditionAndTheMessage) {
    // Re-executes the test binary for the dying statement instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CB_ASSERT(counted(false), "the heap is out of order"),
                 R"(assert_test\.cpp:[0-9]+: assertion failed: counted\(false\): the heap is out of order)");
}

TEST(AssertTest, AKeptInvariantEvaluatesItsConditionOnceAndGoesOn) {
    evaluations = 0;
    CB_ASSERT(counted(true), "never printed");
    EXPECT_EQ(evaluations, 1);
}

#else

TEST(AssertTest, ReleaseBuildsDoNotEvaluateTheCondition) {
    evaluations = 0;
    CB_ASSERT(counted(false), "compiled out");
    EXPECT_EQ(evaluations, 0);
}

#endif

}  // namespace
