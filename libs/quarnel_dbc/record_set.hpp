// A parsed DBC table: one typed 32-bit value per file field and record, and the table's own copy of
// its string block. Values are stored in one flat array; a Record is a view of one row of it.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "quarnel_dbc/error.hpp"
#include "quarnel_dbc/schema.hpp"

namespace quarnel_dbc {

struct Value {
    FieldType kind = FieldType::U32;
    uint32_t raw = 0;

    [[nodiscard]] uint32_t as_u32() const { return raw; }
    [[nodiscard]] int32_t as_i32() const { return static_cast<int32_t>(raw); }
    [[nodiscard]] float as_f32() const { return std::bit_cast<float>(raw); }
    // Loaders take an integer column only from an unsigned or signed value.
    [[nodiscard]] bool is_integer() const { return kind == FieldType::U32 || kind == FieldType::I32; }

    bool operator==(const Value&) const = default;
};

// One row: its values in column order (a view into the RecordSet, valid while it lives).
struct Record {
    std::span<const Value> values;

    [[nodiscard]] size_t size() const { return values.size(); }
    const Value& operator[](size_t column) const { return values[column]; }
};

class RecordSet {
public:
    class Iterator {
    public:
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const RecordSet* set, size_t row) : set_(set), row_(row) {}
        Record operator*() const { return set_->record(row_); }
        Iterator& operator++() {
            ++row_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++row_;
            return old;
        }
        bool operator==(const Iterator& o) const { return row_ == o.row_; }

    private:
        const RecordSet* set_ = nullptr;
        size_t row_ = 0;
    };
    struct Records {
        const RecordSet* set;
        [[nodiscard]] Iterator begin() const { return {set, 0}; }
        [[nodiscard]] Iterator end() const { return {set, set->size()}; }
        [[nodiscard]] size_t size() const { return set->size(); }
        Record operator[](size_t row) const { return set->record(row); }
    };

    RecordSet() = default;
    RecordSet(std::vector<std::string> column_names, size_t rows, std::vector<Value> values,
              std::vector<uint8_t> strings);
    RecordSet(const RecordSet& other);
    RecordSet(RecordSet&& other) noexcept;
    RecordSet& operator=(const RecordSet& other);
    RecordSet& operator=(RecordSet&& other) noexcept;

    // One name per file field: "Name" for a plain column, "Name[i]" for the fields of a wider one.
    [[nodiscard]] const std::vector<std::string>& column_names() const { return column_names_; }
    [[nodiscard]] size_t column_count() const { return column_names_.size(); }
    [[nodiscard]] size_t size() const { return rows_; }
    [[nodiscard]] bool empty() const { return rows_ == 0; }
    [[nodiscard]] Record record(size_t row) const& {
        return {std::span<const Value>(values_).subspan(row * column_names_.size(), column_names_.size())};
    }
    [[nodiscard]] Records records() const& { return {this}; }
    // Records and rows view the set's own values: taken from a temporary set they would dangle.
    Record record(size_t row) const&& = delete;
    Records records() const&& = delete;
    [[nodiscard]] const std::vector<uint8_t>& string_block() const { return strings_; }

    // The text at a byte offset of the string block: up to the first zero byte or the block's end,
    // invalid UTF-8 replaced by U+FFFD. The offset equal to the block's length is the empty text.
    // Many cells may name the same long text, so the bytes of every text read are charged to a
    // budget proportional to the table's size (quarnel_bytes::Budget::for_input of its records and
    // string block); past it every non-empty text is an OverBudget error.
    [[nodiscard]] std::expected<std::string, Error> get_string(uint32_t offset) const;
    // Bytes of text the set may still hand out.
    [[nodiscard]] uint64_t string_budget_left() const { return string_budget_.load(std::memory_order_relaxed); }

private:
    std::vector<std::string> column_names_;
    std::vector<Value> values_;
    std::vector<uint8_t> strings_;
    size_t rows_ = 0;
    uint64_t string_budget_total_ = 0;
    // Atomic: sets are read from const references, possibly on several threads at once.
    mutable std::atomic<uint64_t> string_budget_{0};
};

}  // namespace quarnel_dbc
