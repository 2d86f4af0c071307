#include "quarnel_dbc/parser.hpp"

#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/capped.hpp"
#include "quarnel_bytes/cursor.hpp"

namespace quarnel_dbc {

namespace {

// records area + string block, or nullopt when the sum does not fit the machine's size type. With
// 32-bit header fields it always fits in 64 bits.
std::optional<uint64_t> claimed_body_size(uint32_t record_count, uint32_t record_size, uint32_t string_block) {
    const uint64_t sum = uint64_t(record_count) * record_size + string_block;
    if (sum > std::numeric_limits<size_t>::max()) return std::nullopt;
    return sum;
}

// The 4 bytes at `at`, little-endian; the bytes past the records area read as 0.
uint32_t column_bits(std::span<const uint8_t> records, uint64_t at) {
    if (at + 4 <= records.size()) return quarnel_bytes::load_u32(records.data() + at);
    uint32_t v = 0;
    for (uint64_t i = 0; i < 4; ++i)
        if (at + i < records.size()) v |= uint32_t(records[at + i]) << (8 * i);
    return v;
}

}  // namespace

std::expected<DbcParser, Error> DbcParser::parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "WDBC", 4) != 0) {
        return std::unexpected(Error::bad_magic());
    }
    using quarnel_bytes::load_u32;
    DbcParser p;
    p.record_count_ = load_u32(bytes.data() + 4);
    p.field_count_ = load_u32(bytes.data() + 8);
    p.record_size_ = load_u32(bytes.data() + 12);
    p.string_block_size_ = load_u32(bytes.data() + 16);
    p.body_ = bytes.subspan(kHeaderSize);

    const auto claimed = claimed_body_size(p.record_count_, p.record_size_, p.string_block_size_);
    if (!claimed) return std::unexpected(Error::overflow());
    if (p.body_.size() < *claimed) return std::unexpected(Error::truncated("records + string block"));
    return p;
}

std::expected<DbcParser, Error> DbcParser::with_schema(DbcParser parser, Schema schema) {
    const uint64_t total = schema.field_total();
    if (total != parser.field_count_) {
        return std::unexpected(Error::field_count_mismatch(total, parser.field_count_));
    }
    parser.schema_ = std::move(schema);
    return parser;
}

std::expected<RecordSet, Error> DbcParser::parse_records(const DbcParser& p) {
    if (!p.schema_) return std::unexpected(Error::truncated("no schema"));

    // The header step has already checked these; they are repeated so that a parser assembled any
    // other way can never read past its body.
    const uint64_t area = uint64_t(p.record_count_) * p.record_size_;
    if (p.body_.size() < area) return std::unexpected(Error::truncated("records"));
    if (p.body_.size() - area < p.string_block_size_) return std::unexpected(Error::truncated("string block"));
    const auto records = p.body_.subspan(0, area);
    const auto block = p.body_.subspan(area, p.string_block_size_);

    std::vector<std::string> names;
    std::vector<FieldType> kinds;
    names.reserve(p.field_count_);
    kinds.reserve(p.field_count_);
    for (const auto& f : p.schema_->fields()) {
        for (uint32_t i = 0; i < f.count; ++i) {
            names.push_back(f.count == 1 ? f.name : fmt::format("{}[{}]", f.name, i));
            kinds.push_back(f.kind);
        }
    }

    if (p.record_count_ != 0 && p.record_size_ == 0) {
        return std::unexpected(Error::truncated("records claimed at record_size 0"));
    }
    const uint64_t rows = quarnel_bytes::capped(p.record_count_, p.record_size_, records.size());
    const size_t columns = kinds.size();
    // Records narrower than their fields read their last columns from the next record, so every
    // byte of a small file can stand in many cells; the cells are bounded by the file's size.
    const uint64_t limit = quarnel_bytes::budget_units_for(kHeaderSize + p.body_.size());
    if (columns != 0 && rows > limit / 4 / columns) return std::unexpected(Error::over_budget(limit, "cells"));

    std::vector<Value> values;
    values.resize(rows * columns);
    Value* out = values.data();
    for (uint64_t r = 0; r < rows; ++r) {
        for (size_t k = 0; k < columns; ++k) *out++ = Value{kinds[k], column_bits(records, r * p.record_size_ + 4 * k)};
    }
    return RecordSet(std::move(names), rows, std::move(values), std::vector<uint8_t>(block.begin(), block.end()));
}

}  // namespace quarnel_dbc
