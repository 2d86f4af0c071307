// The unit tooltip's lines: the name, the creature's title, the level line filled from the served
// game's TOOLTIP_UNIT_LEVEL* templates, the faction and the PvP, skinning, civilian and leader
// marks; then the subject, the health bar and the show. The snapshot is copied before any Lua runs.
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip_unit {

namespace render_unit_detail {

// A stack index that stays valid while more values are pushed.
int absolute_stack_index(lua_State* L, int index) {
    // With three values on the stack, -1 becomes 3 + -1 + 1 = 3. Positive indices and the
    // pseudo-indices at or below LUA_REGISTRYINDEX do not depend on the top, so they pass through
    // unchanged.
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

using tooltip::LineCell;
using tooltip::Rgba;

constexpr Rgba white{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba skinnable_red{1.0f, 0.1254902f, 0.1254902f, 1.0f};
constexpr Rgba civilian_green{0.0f, 1.0f, 0.0f, 1.0f};

bool hostile_reaction(const unit::UnitState& unit) { return unit.reaction == 1 || unit.reaction == 2; }

// The player's level, which the grey range and the "??" level are measured against.
uint32_t player_level_of(const model::Model& model) { return model.item_stats->player_req.level; }

std::string level_text(const unit::UnitState& unit, uint32_t player_level) {
    // Players leave before the tests below, so their level is printed in digits however far above
    // the reader it lies.
    if (unit.is_player) return std::to_string(unit.level);
    // Ten levels above the player is out of reading for a hostile unit; the bound saturates.
    const uint32_t unreadable = player_level > std::numeric_limits<uint32_t>::max() - 10
                                    ? std::numeric_limits<uint32_t>::max()
                                    : player_level + 10;
    if (unit.level == 0 || unit.classification == 3 || (hostile_reaction(unit) && unit.level >= unreadable))
        return "??";
    return std::to_string(unit.level);
}

std::optional<std::string> kind_text(lua_State* L, const unit::UnitState& unit) {
    // Death is tested first, so the corpse word replaces a player's race and class as well as a
    // creature's type.
    if (unit.dead) return strings::global(L, "CORPSE");
    if (unit.is_player) {
        if (unit.race && unit.klass) return *unit.race + " " + *unit.klass;
        if (unit.race) return unit.race;
        return unit.klass;
    }
    // A living creature with a reaction outside 1 to 4 gets no kind word even when its type is
    // known, and level_line then picks a template without one.
    if (unit.reaction >= 1 && unit.reaction <= 4 && unit.creature_type) return unit.creature_type;
    return std::nullopt;
}

std::optional<std::string> rank_text(lua_State* L, const unit::UnitState& unit) {
    if (unit.is_player) return strings::global(L, "PLAYER");
    if (unit.classification == 1 || unit.classification == 2) return strings::global(L, "ELITE");
    if (unit.classification == 3) return strings::global(L, "BOSS");
    return std::nullopt;
}

// The test for a lower level must stay ahead of the subtraction, which is unsigned and would wrap
// for a unit above the player. The range itself is excluded: with a grey range of 12 at level 60,
// a unit of level 47 (13 below) passes and one of level 48 (12 below) does not.
bool shows_civilian(const unit::UnitState& unit, uint32_t player_level) {
    return unit.civilian && unit.pvp && hostile_reaction(unit) && unit.level < player_level &&
           player_level - unit.level > gray_level(player_level);
}

// The unit's lines in their order, each with its colour; the name falls back to UNKNOWNOBJECT.
std::vector<LineCell> unit_lines(lua_State* L, const unit::UnitState& unit, uint32_t player_level) {
    std::vector<LineCell> lines;
    if (unit.name) {
        lines.push_back({*unit.name, tooltip::kGold});
    } else {
        // The fallback name arrives on the Lua stack. It is copied into the line before the pop,
        // because the text pointer belongs to the Lua value; a value that is no string gives an
        // empty name.
        unit::unknownobject(L);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        lines.push_back({std::string(text != nullptr ? text : "", length), tooltip::kGold});
        lua_pop(L, 1);
    }
    if (unit.subname) lines.push_back({*unit.subname, white});
    // A level line that cannot be made is left out, and the lines after it move up.
    if (std::optional<std::string> level = level_line(L, unit, player_level)) lines.push_back({std::move(*level), white});
    if (unit.faction_name) lines.push_back({*unit.faction_name, white});
    if (unit.pvp) lines.push_back({"PvP", white});
    if (unit.skinnable) lines.push_back({"Skinnable", skinnable_red});
    if (shows_civilian(unit, player_level)) lines.push_back({"Civilian", civilian_green});
    if (unit.group_leader && unit.pvp) lines.push_back({"Leader", white});
    return lines;
}

// The unit's lines, made in protected mode: the global reads can raise Lua's memory error.
std::expected<std::vector<LineCell>, LuaError> unit_lines_protected(lua_State* L, const unit::UnitState& unit,
                                                                     uint32_t player_level) {
    std::vector<LineCell> lines;
    // The result lives outside the protected body, so it can be returned once the body has ended;
    // after an error it is dropped and only the error goes back.
    const Step made = protect(L, [&](lua_State* state) { lines = unit_lines(state, unit, player_level); });
    if (!made) return std::unexpected(made.error());
    return lines;
}

}  // namespace render_unit_detail

uint32_t gray_level(uint32_t player_level) { return unit::bindings::green_range(player_level); }

std::optional<std::string> level_line(lua_State* L, const unit::UnitState& unit, uint32_t player_level) {
    using namespace render_unit_detail;
    const std::string level = level_text(unit, player_level);
    const std::optional<std::string> kind = kind_text(L, unit);
    const std::optional<std::string> rank = rank_text(L, unit);
    // The arguments follow the order level, kind, rank, and a missing word leaves no gap. A level
    // 12 creature of type Beast with classification 1 gives "12", "Beast" and the elite word for
    // the CLASS_TYPE template; with no kind, the rank moves up to second place, which is what the
    // TYPE template receives.
    std::vector<strings::Arg> args{strings::Arg(level)};
    const char* key = "TOOLTIP_UNIT_LEVEL";
    if (kind) args.emplace_back(*kind);
    if (rank) args.emplace_back(*rank);
    if (kind && rank)
        key = "TOOLTIP_UNIT_LEVEL_CLASS_TYPE";
    else if (kind)
        key = "TOOLTIP_UNIT_LEVEL_CLASS";
    else if (rank)
        key = "TOOLTIP_UNIT_LEVEL_TYPE";
    const std::optional<std::string> tmpl = strings::global(L, key);
    if (!tmpl) return std::nullopt;
    return strings::fill(*tmpl, args);
}

// on_unit_push finds the tooltips to refresh by comparing this value with the guid of the new
// snapshot, so a tooltip whose subject is none is passed over.
void set_subject(model::Model& model, widget::FrameHandle tooltip, std::optional<uint64_t> guid) {
    auto tip = tooltip::tip_mut(model, tooltip);
    if (!tip) return;
    (*tip)->subject = guid && *guid != 0 ? guid : std::nullopt;
}

// world_tooltip_up, world_tooltip_fade and world_tooltip_move act only on a tooltip carrying this
// mark, which keeps them off one filled by a script.
void set_world_owned(model::Model& model, widget::FrameHandle tooltip) {
    auto tip = tooltip::tip_mut(model, tooltip);
    if (tip) (*tip)->world_owned = true;
}

std::expected<bool, LuaError> render_unit(lua_State* L, int self, std::string_view token) {
    using namespace render_unit_detail;
    // Fixed once, so that append_line further down still names the same wrapper.
    const int self_index = render_unit_detail::absolute_stack_index(L, self);
    const std::expected<widget::FrameHandle, LuaError> frame = object::frame_handle_of(L, self_index);
    if (!frame) return std::unexpected(frame.error());

    std::optional<unit::UnitState> unit;
    uint32_t player_level = 0;
    {
        // The block ends the borrow before fire_cleared runs script handlers, which may call
        // functions that borrow the model themselves, SetUnit among them.
        model::ModelMut model = model::borrow_mut(L);
        if (const unit::UnitState* found = model->unit(token); found != nullptr && found->exists) unit = *found;
        player_level = player_level_of(*model);
        tooltip::clear_content(*model, *frame);
    }
    if (Step cleared = tooltip::fire_cleared(L, *frame); !cleared) return std::unexpected(cleared.error());

    // A missing unit is an answer, not an error: SetUnit turns the false into nil. The subject is
    // dropped too, or a later snapshot of the unit shown before would still move this tooltip's
    // bar.
    if (!unit) {
        set_subject(*model::borrow_mut(L), *frame, std::nullopt);
        if (Step shown = tooltip::show_or_hide_empty(L, *frame); !shown) return std::unexpected(shown.error());
        return false;
    }

    // All lines are made before the first is appended, so an error in making them adds none.
    const auto lines = unit_lines_protected(L, *unit, player_level);
    if (!lines) return std::unexpected(lines.error());
    for (const LineCell& line : *lines)
        if (Step added = tooltip::append_line(L, self_index, line, std::nullopt, false); !added)
            return std::unexpected(added.error());

    // The temporary borrow ends with this statement, as update_bar takes its own and may run
    // OnValueChanged. Subject and bar are set before the show, so the tooltip appears with its bar
    // already filled.
    set_subject(*model::borrow_mut(L), *frame, unit->guid);
    update_bar(L, *frame, unit->health, unit->max_health);
    if (Step shown = tooltip::show_or_hide_empty(L, *frame); !shown) return std::unexpected(shown.error());
    return true;
}

}  // namespace quarnel_ui::script::tooltip_unit
