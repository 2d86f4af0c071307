// The error value of the DBC table reader: one kind per way a table file can be unreadable, each
// with its fixed message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel_dbc {

enum class ErrorKind : uint8_t {
    BadMagic,
    Truncated,
    FieldCountMismatch,
    StringRefOutOfBounds,
    Overflow,
    // What one table hands out passed its work budget: its texts (many cells naming one long text)
    // or its cells (records far narrower than their fields, each byte read again by many cells).
    OverBudget,
};

struct Error {
    ErrorKind kind = ErrorKind::BadMagic;
    // Truncated: what is missing (one of a few fixed texts); OverBudget: what was read ("texts",
    // "cells").
    std::string_view what;
    // FieldCountMismatch: the schema's total and the file's count; StringRefOutOfBounds: the offset
    // in `first`; OverBudget: the budget.
    uint64_t first = 0;
    uint64_t second = 0;

    static Error bad_magic() { return {ErrorKind::BadMagic, {}, 0, 0}; }
    static Error truncated(std::string_view what) { return {ErrorKind::Truncated, what, 0, 0}; }
    static Error field_count_mismatch(uint64_t schema_fields, uint32_t file_fields) {
        return {ErrorKind::FieldCountMismatch, {}, schema_fields, file_fields};
    }
    static Error string_ref_out_of_bounds(uint32_t offset) {
        return {ErrorKind::StringRefOutOfBounds, {}, offset, 0};
    }
    static Error overflow() { return {ErrorKind::Overflow, {}, 0, 0}; }
    static Error over_budget(uint64_t budget, std::string_view what = "texts") {
        return {ErrorKind::OverBudget, what, budget, 0};
    }

    [[nodiscard]] std::string message() const;
    bool operator==(const Error&) const = default;
};

}  // namespace quarnel_dbc
