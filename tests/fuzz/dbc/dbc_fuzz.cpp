// Feeds arbitrary bytes to the DBC reader with a schema that matches the header's field count (when
// it is small enough to declare), so that the record and string paths are reached too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "quarnel_dbc/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_dbc;
    auto parser = DbcParser::parse({data, size});
    if (!parser) return 0;
    Schema schema("Fuzz");
    const uint32_t fields = parser->field_count();
    if (fields <= 512) {
        // Column kinds follow the magic's bytes so that every kind appears in some column.
        for (uint32_t i = 0; i < fields; ++i) {
            schema.add_field("c" + std::to_string(i), FieldType((i + data[i % 4]) % 4));
        }
    } else {
        // Real schemas are small; a mismatching one exercises the refusal.
        schema.add_field("wide", FieldType::String, 512);
    }
    auto schemed = DbcParser::with_schema(std::move(*parser), std::move(schema));
    if (!schemed) return 0;
    auto set = DbcParser::parse_records(*schemed);
    if (!set) return 0;
    size_t total = 0;
    for (const Record r : set->records()) {
        for (size_t k = 0; k < r.size(); ++k) {
            if (r[k].kind == FieldType::String) {
                if (auto s = set->get_string(r[k].raw)) total += s->size();
            }
        }
    }
    return total == size_t(-1);
}
