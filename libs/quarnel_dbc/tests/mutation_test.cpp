// Truncations and bit flips of a valid table, with a fixed seed: every outcome must be a clean
// error or a record set whose shape matches its header, and reading it must stay in bounds.
#include <random>

#include <gtest/gtest.h>

#include "quarnel_dbc/parser.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/dbc_writer.hpp"

namespace quarnel_dbc {
namespace {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;

Schema sample_schema() {
    Schema s("Sample");
    s.add_field("ID", FieldType::U32).add_field("Value", FieldType::I32).add_field("Scale", FieldType::F32);
    s.add_field("Name", FieldType::String, 8).add_field("Flags", FieldType::U32).add_field("Path", FieldType::String);
    return s;
}

std::vector<uint8_t> sample_table() {
    DbcWriter w(13);
    w.row({1u, -1, 0.5f, loc("Elwynn"), "Textures\\a.blp"});
    w.row({2u, 40, 2.0f, loc("Durotar \xC3\xA9"), ""});
    w.row({3u, 0, -1.0f, loc(""), "Sound\\b.wav"});
    return w.bytes();
}

void exercise(const std::vector<uint8_t>& bytes) {
    quarnel_fixtures::AllocationBudget budget(bytes.size());
    auto p = DbcParser::parse(bytes);
    if (!p) {
        EXPECT_FALSE(p.error().message().empty());
        return;
    }
    auto s = DbcParser::with_schema(*p, sample_schema());
    if (!s) return;
    auto set = DbcParser::parse_records(*s);
    if (!set) return;
    ASSERT_EQ(set->size(), p->record_count());
    ASSERT_EQ(set->string_block().size(), p->string_block_size());
    for (const Record r : set->records()) {
        ASSERT_EQ(r.size(), 13u);
        for (size_t k = 0; k < r.size(); ++k) {
            if (r[k].kind == FieldType::String) (void)set->get_string(r[k].raw);
        }
    }
}

TEST(DbcMutation, EveryTruncation) {
    const auto good = sample_table();
    for (size_t n = 0; n <= good.size(); ++n) exercise(std::vector<uint8_t>(good.begin(), good.begin() + n));
}

TEST(DbcMutation, RandomBitFlips) {
    const auto good = sample_table();
    std::mt19937 rng(0xDBC0u);
    for (int i = 0; i < 4000; ++i) {
        auto bytes = good;
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            // Half the flips land in the header, where they change sizes and counts.
            const size_t at = (rng() & 1) ? rng() % 20 : rng() % bytes.size();
            bytes[at] ^= uint8_t(1u << (rng() % 8));
        }
        exercise(bytes);
    }
}

}  // namespace
}  // namespace quarnel_dbc
