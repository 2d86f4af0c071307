/*
 * Turns a record set into text one line at a time, handing each finished line to the sink before
 * building the next, so the whole table is never held as CSV. Each cell goes through csv_field,
 * which picks the spelling by the value's kind.
 */
#include "quarnel_dbc/csv.hpp"

#include <charconv>
#include <cmath>

#include "quarnel_bytes/positional.hpp"

namespace quarnel_dbc {

// A text such as a"b becomes "a""b", with the outer quotes added and the inner one doubled.
std::string csv_quote(std::string_view text) {
    if (text.find_first_of("\n\r\",") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

std::string float_text(float f) {
    // Handled first because positional_digits would pass on the standard library's own spelling of
    // NaN.
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    // The shortest digits that read back as the same float, laid out positionally: 1e20 is written
    // as 1 and twenty zeros, never with an exponent.
    return quarnel_bytes::positional_digits(f);
}

}  // namespace

std::string csv_field(const RecordSet& set, const Value& value) {
    switch (value.kind) {
        case FieldType::U32: return std::to_string(value.as_u32());
        case FieldType::I32: return std::to_string(value.as_i32());
        case FieldType::F32: return float_text(value.as_f32());
        case FieldType::String: {
            // A text that can't be read, through a bad offset or a spent text budget, becomes an
            // empty field and the export goes on. Each lookup draws on the set's budget, which
            // earlier reads have already lowered.
            auto text = set.get_string(value.raw);
            return text ? csv_quote(*text) : std::string();
        }
    }
    return {};
}

std::expected<void, std::error_code> export_to_csv(const RecordSet& set, CsvSink& sink) {
    std::string line;
    const auto& names = set.column_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) line += ',';
        line += names[i];
    }
    line += '\n';
    // The header line goes out even when the set has no records.
    if (auto w = sink.write(line); !w) return w;
    for (const auto r : set.records()) {
        line.clear();
        for (size_t i = 0; i < r.size(); ++i) {
            if (i) line += ',';
            line += csv_field(set, r[i]);
        }
        line += '\n';
        if (auto w = sink.write(line); !w) return w;
    }
    return {};
}

}  // namespace quarnel_dbc
