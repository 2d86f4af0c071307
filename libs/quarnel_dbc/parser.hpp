// The DBC ("WDBC") table reader: the header is checked first without copying anything, then the
// caller's schema is matched against it, then the records are read into a RecordSet.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>

#include "quarnel_dbc/error.hpp"
#include "quarnel_dbc/record_set.hpp"
#include "quarnel_dbc/schema.hpp"

namespace quarnel_dbc {

inline constexpr size_t kHeaderSize = 20;

class DbcParser {
public:
    // Checks the magic and that the records and the string block the header claims are really in
    // the file; keeps a view of the bytes after the header (which must outlive the parser).
    static std::expected<DbcParser, Error> parse(std::span<const uint8_t> bytes);
    // A temporary that owns the bytes (a vector returned by value) would be gone before the parser
    // is used; such a call does not compile. Views (spans) and lvalues go to the overload above.
    template <class R>
        requires(!std::is_lvalue_reference_v<R> && !std::ranges::borrowed_range<R>)
    static std::expected<DbcParser, Error> parse(R&& owner) = delete;
    // The schema's fields must add up to the header's field count.
    static std::expected<DbcParser, Error> with_schema(DbcParser parser, Schema schema);
    static std::expected<RecordSet, Error> parse_records(const DbcParser& parser);

    [[nodiscard]] const std::optional<Schema>& schema() const { return schema_; }
    [[nodiscard]] std::span<const uint8_t> body() const { return body_; }
    [[nodiscard]] uint32_t record_count() const { return record_count_; }
    [[nodiscard]] uint32_t field_count() const { return field_count_; }
    [[nodiscard]] uint32_t record_size() const { return record_size_; }
    [[nodiscard]] uint32_t string_block_size() const { return string_block_size_; }

private:
    std::optional<Schema> schema_;
    std::span<const uint8_t> body_;
    uint32_t record_count_ = 0;
    uint32_t field_count_ = 0;
    uint32_t record_size_ = 0;
    uint32_t string_block_size_ = 0;
};

}  // namespace quarnel_dbc
