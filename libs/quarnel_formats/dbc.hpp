// The two operations every table loader uses: parse a DBC file against its schema with messages
// that name the table, and take a text column as an optional string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/error.hpp"
#include "quarnel_dbc/parser.hpp"

namespace quarnel_formats::dbc {

using quarnel_dbc::FieldType;
using quarnel_dbc::Record;
using quarnel_dbc::RecordSet;
using quarnel_dbc::Schema;
using quarnel_dbc::Value;

// Header, schema and records in turn; `name` (the table or file name) appears only in messages:
// "parsing {name} header: ...", "applying {name} schema (field-count mismatch?): ...",
// "parsing {name} records: ...".
engine::Result<RecordSet> parse(std::span<const uint8_t> bytes, Schema schema, std::string_view name);

// The text of a string column; none for a column index past the record, a column of another
// kind, an offset outside the string block, or an empty text.
std::optional<std::string> str_at(const RecordSet& set, const Record& record, size_t column);

}  // namespace quarnel_formats::dbc
