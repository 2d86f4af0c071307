/*
 * Turns the player's skill slots into effective values and compares two such readings to find the
 * lines that changed. Each value passes through effective_skill, so a snapshot and a single-line
 * lookup agree on the same slot. Null fields read as no skill at all. A lookup by spell first goes
 * through the catalog to a line, then through the slots.
 */
#include "quarnel_app/game/spell/skill_snapshot.hpp"

#include <algorithm>
#include <map>

#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell {

namespace skill_detail {

// Line → value, the first slot of a line counting; line 0 is an empty slot.
std::map<uint16_t, int32_t> by_line(const SkillSnapshot& s) {
    std::map<uint16_t, int32_t> m;
    // try_emplace leaves an existing entry alone, which matches skill_line_value stopping at its
    // first hit.
    for (const SkillEntry& e : s)
        if (e.line != 0) m.try_emplace(e.line, e.value);
    return m;
}

}  // namespace skill_detail

int32_t effective_skill(uint16_t current, int16_t first_bonus, int16_t second_bonus) {
    // Widening to 32 bits before adding keeps the sum from wrapping. Current 300, first -10 and
    // second 5 give 295; current 0, first 5 and second 10 give 5.
    const int32_t v = int32_t(current) + (current != 0 ? int32_t(second_bonus) : 0) + int32_t(first_bonus);
    return std::max(v, 0);
}

SkillSnapshot skill_snapshot(const ObjectFields* player) {
    SkillSnapshot out{};
    if (!player) return out;
    for (size_t s = 0; s < kSkillSlots; ++s) {
        const auto slot = player->player_skill(uint8_t(s));
        if (!slot) continue;
        out[s] = SkillEntry{slot->skill_id, effective_skill(slot->value, int16_t(slot->temp_bonus), int16_t(slot->perm_bonus))};
    }
    return out;
}

int32_t skill_line_value(const ObjectFields* player, uint16_t line) {
    if (!player) return 0;
    for (size_t s = 0; s < kSkillSlots; ++s) {
        const auto slot = player->player_skill(uint8_t(s));
        if (slot && slot->skill_id == line)
            return effective_skill(slot->value, int16_t(slot->temp_bonus), int16_t(slot->perm_bonus));
    }
    return 0;
}

int32_t spell_skill_value(const ObjectFields* player, const quarnel_formats::skill_lines::SkillLineCatalog* lines,
                          uint32_t spell) {
    if (!player || !lines) return 0;
    const auto line = lines->spell_to_line(spell);
    // A line id past 16 bits cannot sit in a slot.
    if (!line || *line > UINT16_MAX) return 0;
    return skill_line_value(player, uint16_t(*line));
}

std::vector<uint16_t> changed_skill_lines(const SkillSnapshot& previous, const SkillSnapshot& current) {
    const auto before = skill_detail::by_line(previous);
    const auto after = skill_detail::by_line(current);
    auto value_in = [](const std::map<uint16_t, int32_t>& m, uint16_t line) {
        const auto it = m.find(line);
        return it == m.end() ? 0 : it->second;
    };
    std::vector<uint16_t> changed;
    // This pass finds lines that changed or vanished, the next one lines that are new. A line that
    // comes or goes with value 0 is not reported.
    for (const auto& [line, value] : before)
        if (value_in(after, line) != value) changed.push_back(line);
    for (const auto& [line, value] : after)
        if (!before.contains(line) && value != 0) changed.push_back(line);
    // Each pass appends in ascending order, but the joined list is not sorted: 5, 9 followed by 7
    // must become 5, 7, 9.
    std::ranges::sort(changed);
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return changed;
}

}  // namespace quarnel_app::spell
