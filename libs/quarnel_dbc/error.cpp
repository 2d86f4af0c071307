/*
 * Builds the message from the kind, which also decides whether what, first and second carry
 * anything; a new kind needs its own case here.
 */
#include "quarnel_dbc/error.hpp"

#include <fmt/format.h>

namespace quarnel_dbc {

std::string Error::message() const {
    switch (kind) {
        case ErrorKind::BadMagic: return "not a WDBC file (bad magic)";
        case ErrorKind::Truncated: return fmt::format("truncated DBC: {}", what);
        case ErrorKind::FieldCountMismatch:
            return fmt::format("schema has {} fields but file has {}", first, second);
        case ErrorKind::StringRefOutOfBounds: return fmt::format("string ref {} out of bounds", first);
        case ErrorKind::Overflow: return "record_count * record_size + string_block_size overflows usize";
        case ErrorKind::OverBudget:
            return fmt::format("{} read from the table exceed its work budget of {} bytes", what, first);
    }
    // Reached only when kind holds a value outside the enumerators, since each case above returns.
    return "unknown DBC error";
}

}  // namespace quarnel_dbc
