// The kind line (slot and item kind, coloured by what the player may use) and the requirement lines
// (classes, races, level, skill, spell, reputation, an already learned spell) of an item tooltip.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/tooltip_item/names.hpp"
#include "quarnel_ui/script/tooltip_item/render_lines.hpp"

namespace quarnel_ui::script::tooltip_item::render::detail {

namespace {

using item_stats::ItemTemplateView;
using item_stats::PlayerReqState;

// Draws the kind line, the requirement lines and a set's skill line through the LineWriter it is
// handed. Class and race masks are matched against the two name tables, where an id uses bit id -
// 1. Skill requirements of items and of sets share one helper, so both read alike. White marks
// what the player satisfies and red what the player does not. The functions test no append result,
// because the writer keeps the first error and drops the lines after it.
struct RenderNamedId {
    uint32_t id;
    std::string_view name;
};

// The fixed English names of the class and race requirement lines, in drawing order.
constexpr std::array<RenderNamedId, 9> kRenderClassNames{{{1, "Warrior"},
                                                          {2, "Paladin"},
                                                          {3, "Hunter"},
                                                          {4, "Rogue"},
                                                          {5, "Priest"},
                                                          {7, "Shaman"},
                                                          {8, "Mage"},
                                                          {9, "Warlock"},
                                                          {11, "Druid"}}};
constexpr std::array<RenderNamedId, 8> kRenderRaceNames{{{1, "Human"},
                                                         {2, "Orc"},
                                                         {3, "Dwarf"},
                                                         {4, "Night Elf"},
                                                         {5, "Undead"},
                                                         {6, "Tauren"},
                                                         {7, "Gnome"},
                                                         {8, "Troll"}}};
// Ties the tables to the literal masks that draw_requirement_lines passes as `full`. Ids 6 and 10
// have no class row, so bits 5 and 9 are clear in 0x5DF. A new row needs both the assert and that
// argument changed, or a complete mask would no longer be recognised.
static_assert(names::full_mask(kRenderClassNames) == 0x5DF);
static_assert(names::full_mask(kRenderRaceNames) == 0xFF);

// Bit n of a mask; bits past 31 read as clear.
bool render_bit(uint32_t mask, uint32_t n) { return n < 32 && ((mask >> n) & 1u) != 0; }

// The class or race line: the names allowed, unless the mask allows every one (or nothing).
template <size_t N>
void draw_allowed_line(LineWriter& out, std::string_view key, uint32_t allowed, uint32_t full,
                       const std::array<RenderNamedId, N>& table, uint32_t player_id) {
    // A mask with the top bit set, such as -1 stored unsigned, is negative here and counts as no
    // restriction. Extra bits do not matter either: 0x7FF & 0x5DF is 0x5DF, so no line is drawn.
    if (int32_t(allowed) <= 0 || (allowed & full) == full) return;
    std::string joined;
    for (const RenderNamedId& entry : table) {
        if (!render_bit(allowed, entry.id - 1)) continue;
        if (!joined.empty()) joined += ", ";
        joined += entry.name;
    }
    // A mask holding only bits without a row, such as 0x20 in the class table, passes the first
    // test but yields no name.
    if (joined.empty()) return;
    // An unset player id of 0 matches nothing and gives a red line. With mask 0x3 the text is
    // "Warrior, Paladin", white for ids 1 and 2 and red for id 8.
    const bool allowed_player = player_id != 0 && render_bit(allowed, player_id - 1);
    out.keyed(key, {std::move(joined)}, allowed_player ? kWhite : kRed);
}

// The skill requirement line shared by the item and its set: rank 0 names the skill alone.
void draw_skill_line(LineWriter& out, const std::string& name, uint32_t rank, bool met) {
    if (rank == 0) {
        out.keyed("ITEM_REQ_SKILL", {name}, met ? kWhite : kRed);
    } else {
        out.keyed("ITEM_MIN_SKILL", {name, int64_t{rank}}, met ? kWhite : kRed);
    }
}

}  // namespace

void draw_kind_line(LineWriter& out, const ItemTemplateView& view, const PlayerReqState& req) {
    // Type 18 gets the container line alone, and without a subclass name it gets no kind line at
    // all.
    if (view.inventory_type == 18) {
        if (view.subclass_display_name)
            out.keyed("CONTAINER_SLOTS", {int64_t{view.container_slots}, *view.subclass_display_name}, kWhite);
        return;
    }
    std::optional<std::string> slot;
    if (view.klass == 6) {
        slot = view.class_name;
    } else if (const std::optional<std::string_view> key = names::invtype_key(view.inventory_type)) {
        slot = out.text(*key);
    }
    std::optional<std::string> kind;
    // Type 16, the cloak row in view.cpp's compare table, shows its slot without a kind.
    if (view.inventory_type != 16 && !view.hides_subclass_name) kind = view.subclass_display_name;

    Rgba slot_color = kWhite;
    Rgba kind_color = kWhite;
    const auto entry = req.proficiencies.find(view.klass);
    // Only a class that has an entry can turn a cell red; a class missing from the map stays
    // white.
    if (entry != req.proficiencies.end() && !render_bit(entry->second, view.subclass)) {
        // The subclass bit is clear but the alternative proficiency's bit is set, so the red moves
        // from the kind cell to the slot cell.
        if (view.klass == 2 && view.alt_proficiency && render_bit(entry->second, *view.alt_proficiency)) {
            slot_color = kRed;
        } else {
            kind_color = kRed;
        }
    }
    // Applied after the proficiency check, so an off-hand weapon can end up with both cells red.
    if (view.inventory_type == 22 && !req.dual_wield) slot_color = kRed;

    if (slot && kind) {
        out.pair(std::move(*slot), slot_color, std::move(*kind), kind_color);
    } else if (slot) {
        out.direct(std::move(*slot), slot_color);
    } else if (kind) {
        out.direct(std::move(*kind), kind_color);
    }
}

void draw_requirement_lines(LineWriter& out, const ItemTemplateView& view, const Prepared& prepared) {
    const PlayerReqState& req = prepared.req;
    draw_allowed_line(out, "ITEM_CLASSES_ALLOWED", view.allowable_class, 0x5DF, kRenderClassNames, req.klass);
    draw_allowed_line(out, "ITEM_RACES_ALLOWED", view.allowable_race, 0xFF, kRenderRaceNames, req.race);
    // Levels 0 and 1 exclude nobody and draw no line.
    if (view.required_level > 1)
        out.keyed("ITEM_MIN_LEVEL", {int64_t{view.required_level}}, req.level < view.required_level ? kRed : kWhite);
    if (view.required_skill_name) {
        const auto skill = req.skills.find(view.required_skill);
        // The floor of 1 makes a rank of 0 mean that the skill must be present with some value: an
        // entry of 0 fails, an entry of 1 passes. A rank of 75 needs 75 or more.
        const bool met =
            skill != req.skills.end() && skill->second >= std::max<uint32_t>(view.required_skill_rank, 1);
        draw_skill_line(out, *view.required_skill_name, view.required_skill_rank, met);
    }
    if (view.required_spell != 0 && view.required_spell_name)
        out.keyed("ITEM_REQ_SKILL", {*view.required_spell_name}, prepared.required_spell_known ? kWhite : kRed);
    if (view.required_reputation_text) {
        const auto standing = req.reputations.find(view.required_rep_faction);
        // A faction without a stored standing counts as rank 0, so the line is white only when the
        // required rank is 0 too.
        const uint32_t rank = standing == req.reputations.end() ? 0 : standing->second;
        out.direct(*view.required_reputation_text, rank < view.required_rep_rank ? kRed : kWhite);
    }
    if (prepared.learned) out.keyed("ITEM_SPELL_KNOWN", {}, kRed);
}

// The caller compares value and rank, as draw_set_block does; without a skill name nothing is
// drawn, even when below_rank is true.
void draw_set_skill_line(LineWriter& out, const item_stats::ItemSetView& set, bool below_rank) {
    if (set.required_skill_name)
        draw_skill_line(out, *set.required_skill_name, set.required_skill_rank, !below_rank);
}

}  // namespace quarnel_ui::script::tooltip_item::render::detail
