// What a caller declares about a DBC table: its columns in file order, each a run of one or more
// 32-bit fields of one kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_dbc {

enum class FieldType : uint8_t {
    U32 = 0,
    I32 = 1,
    F32 = 2,
    // A byte offset into the table's string block.
    String = 3,
};

struct SchemaField {
    std::string name;
    // Consecutive file fields the column spans (8 locale slots of a text, an array of ids...).
    uint32_t count = 1;
    FieldType kind = FieldType::U32;

    bool operator==(const SchemaField&) const = default;
};

class Schema {
public:
    explicit Schema(std::string name) : name_(std::move(name)) {}

    Schema& add_field(std::string name, FieldType kind, uint32_t count = 1) {
        fields_.push_back({std::move(name), count, kind});
        return *this;
    }
    // Recorded for the loaders' own use; parsing never looks at it.
    Schema& set_key_field(std::string name) {
        key_field_ = std::move(name);
        return *this;
    }

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::vector<SchemaField>& fields() const { return fields_; }
    [[nodiscard]] const std::optional<std::string>& key_field() const { return key_field_; }
    // The number of file fields the columns span together (64-bit: no count can wrap it).
    [[nodiscard]] uint64_t field_total() const {
        uint64_t total = 0;
        for (const auto& f : fields_) total += f.count;
        return total;
    }

private:
    std::string name_;
    std::vector<SchemaField> fields_;
    std::optional<std::string> key_field_;
};

}  // namespace quarnel_dbc
