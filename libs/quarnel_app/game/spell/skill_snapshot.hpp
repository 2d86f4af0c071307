// The player's 128 skill slots read from the update fields as (skill line, effective value), and
// the skill lines whose value changed between two readings: the spell tooltips refresh only the
// spells that depend on those lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}

namespace quarnel_app::spell {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

inline constexpr size_t kSkillSlots = 128;

struct SkillEntry {
    uint16_t line = 0;
    int32_t value = 0;
    bool operator==(const SkillEntry&) const = default;
};
// Slot order; an absent slot is (0, 0).
using SkillSnapshot = std::array<SkillEntry, kSkillSlots>;

// current + (second bonus when current is not 0) + first bonus, not below 0. Both bonuses are
// signed, as every other reader of the slot takes them: a penalty on the second must not read as
// a bonus of tens of thousands.
int32_t effective_skill(uint16_t current, int16_t first_bonus, int16_t second_bonus);

SkillSnapshot skill_snapshot(const ObjectFields* player);
// The effective value of the first slot holding the line; 0 when none does.
int32_t skill_line_value(const ObjectFields* player, uint16_t line);
// The value of the skill line the spell belongs to; 0 without a catalog, fields or line.
int32_t spell_skill_value(const ObjectFields* player, const quarnel_formats::skill_lines::SkillLineCatalog* lines,
                          uint32_t spell);
// The lines whose value differs (a missing line counting as 0), ascending, each once.
std::vector<uint16_t> changed_skill_lines(const SkillSnapshot& previous, const SkillSnapshot& current);

}  // namespace quarnel_app::spell
