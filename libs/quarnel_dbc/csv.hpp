// A DBC record set as CSV text: the column names, then one line per record, floats in their
// shortest positional form and texts quoted only when they must be.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

#include "quarnel_dbc/record_set.hpp"

namespace quarnel_dbc {

// Where the CSV goes; the first failed write ends the export.
class CsvSink {
public:
    virtual ~CsvSink() = default;
    virtual std::expected<void, std::error_code> write(std::string_view text) = 0;
};

// The text unchanged, or wrapped in double quotes with inner quotes doubled when it holds a line
// feed, carriage return, double quote or comma.
std::string csv_quote(std::string_view text);

// One value as its CSV field (strings resolved through the set's string block).
std::string csv_field(const RecordSet& set, const Value& value);

std::expected<void, std::error_code> export_to_csv(const RecordSet& set, CsvSink& sink);

}  // namespace quarnel_dbc
