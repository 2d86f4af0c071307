/*
 * Runs the DBC reader from raw bytes to typed cells, on tables built in memory with DbcWriter. A
 * table goes through parse, which checks the header and sizes, then with_schema, which checks the
 * field count, then parse_records, which builds the RecordSet. The helper read() runs the three in
 * that order and passes on the first error, while tests aimed at one stage call it directly. Some
 * tests overwrite header values so that the header disagrees with the data. Expected error texts
 * are compared in full, so rewording a parser message breaks them.
 */
#include "quarnel_dbc/parser.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/fixtures/dbc_writer.hpp"

namespace quarnel_dbc {
namespace {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;

// The parser only borrows the bytes, so the vector must live until this returns; the set may
// outlive it. That is why callers can pass a temporary such as w.bytes() here although parse
// itself refuses one.
std::expected<RecordSet, Error> read(const std::vector<uint8_t>& bytes, Schema schema) {
    auto p = DbcParser::parse(bytes);
    if (!p) return std::unexpected(p.error());
    auto s = DbcParser::with_schema(std::move(*p), std::move(schema));
    if (!s) return std::unexpected(s.error());
    return DbcParser::parse_records(*s);
}

// The parser and a set's rows view bytes they do not own: a temporary owner must not compile.
template <class T>
concept ParsesFrom = requires(T&& bytes) { DbcParser::parse(std::forward<T>(bytes)); };
template <class T>
concept RowsFrom = requires(T&& set) {
    std::forward<T>(set).record(0);
    std::forward<T>(set).records();
};
static_assert(ParsesFrom<const std::vector<uint8_t>&> && ParsesFrom<std::span<const uint8_t>>);
static_assert(!ParsesFrom<std::vector<uint8_t>> && !ParsesFrom<const std::vector<uint8_t>>);
// A temporary array would convert to a span of const bytes by itself, so refusing vectors alone
// would not cover it.
static_assert(!ParsesFrom<std::array<uint8_t, 20>>);
static_assert(RowsFrom<const RecordSet&> && !RowsFrom<RecordSet> && !RowsFrom<const RecordSet>);

Schema plain_schema(uint32_t fields) {
    Schema s("T");
    for (uint32_t i = 0; i < fields; ++i) s.add_field("c" + std::to_string(i), FieldType::U32);
    return s;
}

TEST(DbcParser, ReadsTypedColumnsAndNamesWideOnes) {
    DbcWriter w(12);
    w.row({7u, -5, 1.5f, loc("Ironforge")});
    w.row({8u, 2147483647, -0.25f, loc("")});
    Schema s("AreaLike");
    s.add_field("ID", FieldType::U32).add_field("Delta", FieldType::I32).add_field("Scale", FieldType::F32);
    s.add_field("Name", FieldType::String, 8).add_field("Flags", FieldType::U32);
    s.set_key_field("ID");
    auto set = read(w.bytes(), s);
    ASSERT_TRUE(set) << set.error().message();

    // A column of count 8 gets one name per file field, Name[0] to Name[7], and a count of 1 keeps
    // the bare name: 3 + 8 + 1 = 12.
    const std::vector<std::string> names = {"ID",      "Delta",   "Scale",   "Name[0]", "Name[1]", "Name[2]",
                                            "Name[3]", "Name[4]", "Name[5]", "Name[6]", "Name[7]", "Flags"};
    EXPECT_EQ(set->column_names(), names);
    ASSERT_EQ(set->size(), 2u);
    const Record r0 = set->record(0);
    ASSERT_EQ(r0.size(), 12u);
    EXPECT_EQ(r0[0], (Value{FieldType::U32, 7}));
    EXPECT_EQ(r0[1].kind, FieldType::I32);
    EXPECT_EQ(r0[1].as_i32(), -5);
    EXPECT_FLOAT_EQ(r0[2].as_f32(), 1.5f);
    EXPECT_EQ(r0[3].kind, FieldType::String);
    EXPECT_EQ(set->get_string(r0[3].raw).value(), "Ironforge");
    EXPECT_EQ(set->get_string(r0[4].raw).value(), "");
    EXPECT_EQ(set->record(1)[1].as_i32(), 2147483647);
    EXPECT_FLOAT_EQ(set->record(1)[2].as_f32(), -0.25f);

    size_t rows = 0;
    for (const Record r : set->records()) rows += r.size() == 12;
    EXPECT_EQ(rows, 2u);
}

TEST(DbcParser, RefusesBadHeaders) {
    DbcWriter valid(2);
    valid.row({1u, 2u});
    const auto good = valid.bytes();

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // The header takes 20 bytes. These 19 still begin with the right magic, but a file too short
    // for a header gets the same bad magic error.
    cases.push_back({"19 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 19), "not a WDBC file (bad magic)"});
    {
        DbcWriter w = valid;
        w.header.magic = std::array<char, 4>{'W', 'D', 'B', 'X'};
        cases.push_back({"magic", w.bytes(), "not a WDBC file (bad magic)"});
    }
    {
        DbcWriter w = valid;
        w.header.string_block_size = uint32_t(w.string_block().size() + 1);
        cases.push_back({"string block one byte long", w.bytes(), "truncated DBC: records + string block"});
    }
    {
        // 4 billion records of 4 bytes in a file of a few dozen: refused from the header alone.
        DbcWriter w(1);
        w.row({1u});
        // 0xFFFFFFFF records of 4 bytes plus the 20-byte header make 0x400000010, which cut to 32
        // bits would be 16 and seem to fit. The sum needs 64 bits.
        w.header.record_count = 0xFFFFFFFFu;
        cases.push_back({"record count", w.bytes(), "truncated DBC: records + string block"});
    }
    {
        DbcWriter w(1);
        // 0xFFFFFFFF times itself, plus 0xFFFFFFFF, plus 20 is 0xFFFFFFFF00000014, so even the
        // largest header cannot wrap a 64-bit sum.
        w.header.record_count = 0xFFFFFFFFu;
        w.header.record_size = 0xFFFFFFFFu;
        w.header.string_block_size = 0xFFFFFFFFu;
        cases.push_back({"every size at its maximum", w.bytes(), "truncated DBC: records + string block"});
    }
    for (const auto& c : cases) {
        auto p = DbcParser::parse(c.bytes);
        ASSERT_FALSE(p) << c.name;
        EXPECT_EQ(p.error().message(), c.message) << c.name;
    }
}

TEST(DbcParser, SchemaMustSpanTheFileFields) {
    DbcWriter w(10);
    w.row({1u});
    const auto bytes = w.bytes();
    auto p = DbcParser::parse(bytes);
    ASSERT_TRUE(p);
    Schema narrow("T");
    narrow.add_field("ID", FieldType::U32).add_field("Name", FieldType::String, 8);
    auto s = DbcParser::with_schema(*p, narrow);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), Error::field_count_mismatch(9, 10));
    EXPECT_EQ(s.error().message(), "schema has 9 fields but file has 10");

    narrow.add_field("Flags", FieldType::U32);
    EXPECT_TRUE(DbcParser::with_schema(*p, narrow));
}

TEST(RecordSet, TextsSharingOneLongStringAreBoundedByTheTableSize) {
    // 5,000 records naming one 20,000-byte text: 100 MB of strings from a 60 KB table.
    DbcWriter w(2);
    const uint32_t at = w.add_string(std::string(20000, 's'));
    for (uint32_t i = 0; i < 5000; ++i) w.row({i, at});
    Schema s("T");
    s.add_field("ID", FieldType::U32).add_field("Name", FieldType::String);
    const auto bytes = w.bytes();
    auto set = read(bytes, s);
    ASSERT_TRUE(set);
    const uint64_t budget = set->string_budget_left();
    EXPECT_EQ(budget, 4 * (20 + 8 * 5000 + w.string_block().size()) + 65536);
    uint64_t handed_out = 0;
    size_t refused = 0;
    // The budget is 4 * (20 + 40,000 + about 20,000) + 65,536, roughly 305,600 bytes, which covers
    // at most 15 texts of 20,000. At least 4,985 of the 5,000 reads are therefore refused, well
    // above the 4,900 checked below.
    for (const auto r : set->records()) {
        auto text = set->get_string(r[1].raw);
        if (text) {
            handed_out += text->size();
        } else {
            EXPECT_EQ(text.error().message(),
                      fmt::format("texts read from the table exceed its work budget of {} bytes", budget));
            ++refused;
        }
    }
    EXPECT_LE(handed_out, budget);
    EXPECT_GT(handed_out, 0u);
    EXPECT_GT(refused, 4900u);
    EXPECT_EQ(set->get_string(0), std::string());  // the empty text costs nothing
    // A copy keeps what is left, so copying a set never refills it.
    EXPECT_FALSE(RecordSet(*set).get_string(at));
}

TEST(DbcParser, RecordsNeedASchema) {
    DbcWriter w(1);
    const auto bytes = w.bytes();
    auto p = DbcParser::parse(bytes);
    ASSERT_TRUE(p);
    auto r = DbcParser::parse_records(*p);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "truncated DBC: no schema");
}

TEST(DbcParser, ZeroRecordSize) {
    for (const uint32_t fields : {0u, 2u}) {
        DbcWriter empty(fields);
        empty.record_size(0);
        auto set = read(empty.bytes(), plain_schema(fields));
        ASSERT_TRUE(set) << fields << ": " << set.error().message();
        EXPECT_TRUE(set->empty());

        DbcWriter claims(fields);
        claims.record_size(0);
        claims.header.record_count = 3;
        auto r = read(claims.bytes(), plain_schema(fields));
        ASSERT_FALSE(r) << fields;
        EXPECT_EQ(r.error().message(), "truncated DBC: records claimed at record_size 0") << fields;
    }
    // A header of a billion fields in records of no bytes is read as far as the schema check.
    DbcWriter huge(1);
    huge.header.record_count = 0xFFFFFFFFu;
    // 0x40000000 fields of 4 bytes make 0x100000000, which is 0 in 32 bits and would agree with
    // record_size 0. Records of 0 bytes take no room whatever their count, so parse succeeds and
    // the field count check stops the table.
    huge.header.field_count = 0x40000000u;
    huge.header.record_size = 0;
    const auto bytes = huge.bytes();
    auto p = DbcParser::parse(bytes);
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(DbcParser::with_schema(*p, plain_schema(1)).error(), Error::field_count_mismatch(1, 0x40000000u));
}

// Columns are read at a stride of 4 whatever the record size: narrower records read their last
// columns from the next record, and bytes past the records area read as 0.
TEST(DbcParser, NarrowRecordsReadIntoTheNextRecord) {
    DbcWriter w(2);
    w.row({0x11u, 0xAAu}).row({0x22u, 0xBBu}).row({0x33u, 0xCCu});
    w.record_size(6);  // each record keeps its first field and two bytes of its second
    auto set = read(w.bytes(), plain_schema(2));
    ASSERT_TRUE(set) << set.error().message();
    ASSERT_EQ(set->size(), 3u);
    // Record r's second column is bytes 4..7 from its start: two of its own, two of the next.
    EXPECT_EQ(set->record(0)[1].raw, 0x0022'00AAu);
    // Record 1 starts at byte 6, so its second column is bytes 10 to 13: BB 00 of its own, then 33
    // 00 from record 2, read as little-endian.
    EXPECT_EQ(set->record(1)[1].raw, 0x0033'00BBu);
    EXPECT_EQ(set->record(2)[1].raw, 0x0000'00CCu);
    EXPECT_EQ(set->record(2)[0].raw, 0x33u);

    // A file of records one byte wide whose cells would build far more than the file holds.
    DbcWriter wide(64);
    // 4096 records of 64 columns make 262,144 cells. The budget is 4 * 4117 + 65,536 = 82,004
    // bytes, less than one byte per cell.
    wide.record_size(1);
    for (int i = 0; i < 4096; ++i) wide.row({1u});
    auto refused = read(wide.bytes(), plain_schema(64));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              fmt::format("cells read from the table exceed its work budget of {} bytes", 4 * (20 + 4096 + 1) + 65536));
}

TEST(DbcParser, WideRecordsLeaveTrailingBytesUnread) {
    DbcWriter w(2);
    // Two columns use 8 of the 12 bytes. The second record must be found at byte 12; a stride
    // taken from the schema would land at byte 8, in the first record's tail.
    w.record_size(12);
    w.row({1u, 2u}).row({3u, 4u});
    auto set = read(w.bytes(), plain_schema(2));
    ASSERT_TRUE(set) << set.error().message();
    ASSERT_EQ(set->size(), 2u);
    EXPECT_EQ(set->record(1)[0].raw, 3u);
    EXPECT_EQ(set->record(1)[1].raw, 4u);
}

TEST(DbcParser, RecordSetOutlivesTheFileBytes) {
    DbcWriter w(1);
    w.row({"kept"});
    Schema s("T");
    s.add_field("Text", FieldType::String);
    std::optional<RecordSet> set;
    {
        auto bytes = w.bytes();
        set = read(bytes, s).value();
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    EXPECT_EQ(set->get_string(set->record(0)[0].raw).value(), "kept");
}

TEST(RecordSetStrings, BoundsTerminatorAndEncoding) {
    DbcWriter w(1);
    w.row({0u});
    // "ab\0" then "c\xFFd\xE2\x82" without a terminating zero at the block's end.
    w.set_string_block({'a', 'b', 0, 'c', 0xFF, 'd', 0xE2, 0x82});
    auto set = read(w.bytes(), plain_schema(1));
    ASSERT_TRUE(set) << set.error().message();

    // A reference may point anywhere in the block, even into the middle of a text or at a
    // terminator; the text runs from there to the next zero.
    EXPECT_EQ(set->get_string(0).value(), "ab");
    EXPECT_EQ(set->get_string(1).value(), "b");
    EXPECT_EQ(set->get_string(2).value(), "");
    // No zero follows offset 3, so the text ends with the block. The byte FF and the cut-off
    // sequence E2 82 become one U+FFFD each. The literal is split before the d because a hex
    // escape would otherwise swallow it as a further digit.
    EXPECT_EQ(set->get_string(3).value(), "c\xEF\xBF\xBD" "d\xEF\xBF\xBD");
    // 8 is the block's size and still yields the empty text; 9 is the first offset refused.
    EXPECT_EQ(set->get_string(8).value(), "");
    ASSERT_FALSE(set->get_string(9));
    EXPECT_EQ(set->get_string(9).error().message(), "string ref 9 out of bounds");
    EXPECT_EQ(set->get_string(0xFFFFFFFFu).error().message(), "string ref 4294967295 out of bounds");
}

}  // namespace
}  // namespace quarnel_dbc
