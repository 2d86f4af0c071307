// The combat statistics look-ups: the record a unit argument names, the pet's skill from its
// level, and the weapon skill an item weapon subclass trains.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::char_stats {

namespace combat_detail {

const UnitCombatStats empty_combat_stats{};

// Skill line ids by weapon subclass; the mask marks the subclasses that have one.
constexpr std::array<uint32_t, 21> weapon_skill_lines{44,  172, 45,  46, 54, 160, 229, 43,  55,  0,  136,
                                                      0,   0,   162, 0,  173, 176, 253, 226, 228, 356};
constexpr uint32_t weapon_skill_mask = 0x1FA5FF;

}  // namespace combat_detail

std::optional<uint32_t> weapon_subclass_skill(uint32_t subclass) {
    if (subclass >= combat_detail::weapon_skill_lines.size()) return std::nullopt;
    if ((combat_detail::weapon_skill_mask >> subclass & 1u) == 0) return std::nullopt;
    return combat_detail::weapon_skill_lines[subclass];
}

int64_t cgunit_skill(const model::Model& model, std::string_view unit) {
    const unit::UnitState* state = model.unit(unit);
    return state ? int64_t(state->level) * 5 : 0;
}

const UnitCombatStats& unit_stats(const model::Model& model, std::optional<std::string_view> unit) {
    const std::optional<UnitCombatStats>* stored = nullptr;
    if (unit == "player")
        stored = &model.char_stats->player;
    else if (unit == "pet")
        stored = &model.char_stats->pet;
    return stored && *stored ? **stored : combat_detail::empty_combat_stats;
}

}  // namespace quarnel_ui::script::char_stats
