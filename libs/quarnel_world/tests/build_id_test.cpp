/*
 * Checks the release name derived from a describe string and the one-line summary built around it.
 */
#include "quarnel_world/build_id.hpp"

#include <gtest/gtest.h>

namespace {

using quarnel_world::build_id::BuildId;

BuildId id(std::string describe, std::string short_commit = "abcdef1") {
    return {"0.0.1", std::move(describe), std::string(40, 'a'), std::move(short_commit), "2026-12-04", "release", "", false};
}

TEST(BuildId, ReleaseNameCountsCommitsPastThisVersionsTag) {
    struct Case {
        const char* describe;
        const char* release;
    };
    // A suffix appears only when the tag matches version 0.0.1, a count above zero follows, and
    // the next part starts with "g". So "-12-g" gives "+12", while "-0-g", another tag, "-xabc"
    // and the oversized count 99999999999 fall back to the bare version.
    const Case cases[] = {
        {"v0.0.1-0-g", "0.0.1"},          {"v0.0.1-12-g", "0.0.1+12"},   {"v0.0.1-12-gabcdef1", "0.0.1+12"},
        {"v0.0.2-3-gabc", "0.0.1"},       {"v0.0.1", "0.0.1"},           {"v0.0.1-12-xabc", "0.0.1"},
        {"v0.0.1-12-", "0.0.1"},          {"v0.0.1-+7-gab", "0.0.1+7"},  {"v0.0.1-99999999999-gab", "0.0.1"},
        {"0.0.1-12-gab", "0.0.1"},        {"", "0.0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(id(c.describe).release(), c.release) << c.describe;
}

TEST(BuildId, SummaryWithAndWithoutACommit) {
    auto b = id("v0.0.1-12-gabcdef1");
    EXPECT_EQ(b.summary(), "0.0.1+12 \u00b7 abcdef1 \u00b7 2026-12-04 \u00b7 release");
    b.extended = true;
    EXPECT_EQ(b.summary(), "0.0.1+12 \u00b7 abcdef1 \u00b7 2026-12-04 \u00b7 release \u00b7 extended");
    // An empty short commit replaces the hash with a notice and drops the date as well; the
    // release name keeps its count.
    auto bare = id("v0.0.1-12-gabcdef1", "");
    EXPECT_EQ(bare.summary(), "0.0.1+12 \u00b7 unknown commit (built without a git checkout) \u00b7 release");
}

}  // namespace
