// The two operations every table loader uses: parse a DBC file against its schema with messages
// that name the table, and take a text column as an optional string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/error.hpp"
#include "quarnel_dbc/parser.hpp"

namespace quarnel_formats::chain {
class Chain;
}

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

// The text of a string column, an empty one included; none for a column index past the record, a
// column of another kind, or an offset outside the string block.
std::optional<std::string> text_at(const RecordSet& set, const Record& record, size_t column);

// As text_at, with an empty text answering none too.
std::optional<std::string> str_at(const RecordSet& set, const Record& record, size_t column);

using IdNameMap = std::unordered_map<uint32_t, std::string>;

// A small id -> name table (QuestInfo, QuestSort, AreaTable...): column 0 is the id, `name_column`
// the text (slot 0 of a localised one), every other of the `field_count` columns unsigned. Rows
// without an integer id or with an empty name are skipped; a later row replaces an earlier one.
engine::Result<IdNameMap> load_id_name_table(const chain::Chain& chain, std::string_view archive_path,
                                             size_t name_column, size_t field_count, std::string_view table_name);

// SpellIcon.dbc: icon id -> texture file name.
engine::Result<IdNameMap> load_spell_icon_map(const chain::Chain& chain);

}  // namespace quarnel_formats::dbc
