// A full interface host with one GameTooltip ("RenderTip") and the global strings the item tooltip
// reads, and a reader of the tooltip's lines (text, colour, right cell, wrap) straight from the
// model, so colours compare bit for bit.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"

namespace quarnel_ui::script::testing {

using tooltip_item::render::Rgba;

// One drawn line: the left text and colour, the right text and colour when the right cell shows.
struct RenderLine {
    // An empty string also stands for a left cell that holds no text, because lines() fills it
    // with value_or("").
    std::string left;
    Rgba color{};
    // Stays empty when the right cell is hidden or has no text, so an expected line with one cell
    // simply leaves it out.
    std::optional<std::string> right{};
    // Set together with `right` and compared as well, so an expected two-cell line has to name
    // both colours, as in {"Two-Hand", w, "Axe", w}.
    std::optional<Rgba> right_color{};
    // True when the left region has a wrap width; the width itself is not kept, so tests only see
    // whether the line wraps.
    bool wrap = false;
    // Compares every field, with the float channels matched exactly and alpha included; expected
    // colours should come from the renderer's own constants.
    bool operator==(const RenderLine&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of RenderLine.
// Alpha and the right cell's colour are not printed: two lines that differ only there look the
// same in a failure message.
inline void PrintTo(const RenderLine& line, std::ostream* os) {
    *os << "{\"" << line.left << "\" (" << line.color[0] << "," << line.color[1] << "," << line.color[2] << ")";
    if (line.right) *os << " | \"" << *line.right << "\"";
    if (line.wrap) *os << " wrap";
    *os << "}";
}

// English templates of the keys the renderer reads; a few plain ones so tests see the arguments.
inline constexpr const char* kRenderStrings = R"lua(
CURRENTLY_EQUIPPED = "Currently Equipped"
ITEM_SIGNABLE = "<Right Click for Details>"
ITEM_CONJURED = "Conjured Item"
ITEM_BIND_QUEST = "Quest Item"
ITEM_SOULBOUND = "Soulbound"
ITEM_BIND_ON_PICKUP = "Binds when picked up"
ITEM_BIND_ON_EQUIP = "Binds when equipped"
ITEM_BIND_ON_USE = "Binds when used"
ITEM_UNIQUE = "Unique"
ITEM_UNIQUE_MULTIPLE = "Unique (%d)"
ITEM_STARTS_QUEST = "This Item Begins a Quest"
LOCKED = "Locked"
INVTYPE_WEAPON = "One-Hand"
INVTYPE_2HWEAPON = "Two-Hand"
INVTYPE_CLOAK = "Back"
INVTYPE_WEAPONOFFHAND = "Off Hand"
INVTYPE_CHEST = "Chest"
CONTAINER_SLOTS = "%d Slot %s"
DAMAGE_TEMPLATE = "%d - %d Damage"
SINGLE_DAMAGE_TEMPLATE = "%d Damage"
DAMAGE_TEMPLATE_WITH_SCHOOL = "%d - %d %s Damage"
AMMO_DAMAGE_TEMPLATE = "Adds %g damage per second"
AMMO_SCHOOL_DAMAGE_TEMPLATE = "Adds %g %s damage per second"
PLUS_DAMAGE_TEMPLATE = "+ %d - %d Damage"
PLUS_SINGLE_DAMAGE_TEMPLATE = "+ %d Damage"
PLUS_DAMAGE_TEMPLATE_WITH_SCHOOL = "+ %d - %d %s Damage"
SPEED = "Speed"
DPS_TEMPLATE = "(%.2f damage per second)"
ARMOR_TEMPLATE = "%d Armor"
SHIELD_BLOCK_TEMPLATE = "%d Block"
ITEM_MOD_STRENGTH = "%s%d Strength"
ITEM_MOD_AGILITY = "%s%d Agility"
ITEM_MOD_STAMINA = "%s%d Stamina"
ITEM_MOD_INTELLECT = "%s%d Intellect"
ITEM_MOD_SPIRIT = "%s%d Spirit"
ITEM_MOD_HEALTH = "%s%d Health"
ITEM_MOD_MANA = "%s%d Mana"
ITEM_RESIST_ALL = "%s%d to All Resistances"
ITEM_RESIST_SINGLE = "%s%d %s Resistance"
SPELL_SCHOOL1_CAP = "Holy"
SPELL_SCHOOL2_CAP = "Fire"
SPELL_SCHOOL3_CAP = "Nature"
SPELL_SCHOOL4_CAP = "Frost"
SPELL_SCHOOL5_CAP = "Shadow"
SPELL_SCHOOL6_CAP = "Arcane"
ITEM_RANDOM_ENCHANT = "<Random enchantment>"
ITEM_SPELL_CHARGES = "%d Charge"
ITEM_SPELL_CHARGES_P1 = "%d Charges"
ITEM_ENCHANT_TIME_LEFT_MIN = "%s (%d min)"
DURABILITY_TEMPLATE = "Durability %d / %d"
ITEM_DURATION_MIN = "Duration: %d min"
ITEM_CLASSES_ALLOWED = "Classes: %s"
ITEM_RACES_ALLOWED = "Races: %s"
ITEM_MIN_LEVEL = "Requires Level %d"
ITEM_REQ_SKILL = "Requires %s"
ITEM_MIN_SKILL = "Requires %s (%d)"
ITEM_SPELL_KNOWN = "Already known"
ITEM_SPELL_TRIGGER_ONUSE = "Use:"
ITEM_SPELL_TRIGGER_ONEQUIP = "Equip:"
ITEM_SPELL_TRIGGER_ONPROC = "Chance on hit:"
ITEM_SET_NAME = "%s (%d/%d)"
ITEM_SET_BONUS = "Set: %s"
ITEM_SET_BONUS_GRAY = "(%d) Set: %s"
ITEM_CREATED_BY = "<Made by %s>"
ITEM_WRITTEN_BY = "Written by %s"
ITEM_OPENABLE = "<Right Click to Open>"
ITEM_READABLE = "<Right Click to Read>"
PETITION_TITLE = "Petition: %s"
GUILD_CHARTER_TITLE = "Guild Charter: %s"
PETITION_CREATOR = "Started by: %s"
GUILD_CHARTER_CREATOR = "Guild Master: %s"
RenderTip = CreateFrame("GameTooltip", "RenderTip")
)lua";

// Owns one interface for one test or one table case. Tests set item and player state through
// model(), draw with render() and read the result back with lines() or texts().
struct RenderHost {
    UiScript host;

    RenderHost() : host(make()) {}

    // Static, because it runs in the member initialiser before `host` exists. The strings chunk
    // also creates RenderTip, so it has to run before the first call of frame() or render().
    static UiScript make() {
        auto built = UiScript::create();
        if (!built) ADD_FAILURE() << "render host: " << built.error().message;
        UiScript host = std::move(built.value());
        if (auto ran = host.run(kRenderStrings); !ran) ADD_FAILURE() << ran.error().message;
        return host;
    }

    lua_State* L() const { return host.lua(); }

    // Records a failing chunk with its Lua message but does not stop the test; the returned bool
    // lets the caller wrap it in ASSERT_TRUE where the rest depends on it.
    bool run_ok(const char* code) {
        const Step ran = host.run(code);
        if (!ran) ADD_FAILURE() << ran.error().message;
        return ran.has_value();
    }

    // Empties the tooltip between two drawings.
    void clear() {
        // The handle is fetched first: frame() takes a model handle of its own, which is gone
        // again before the next one is taken.
        const widget::FrameHandle tip_frame = frame();
        tooltip::clear_content(*model(), tip_frame);
    }
    [[nodiscard]] model::ModelMut model() { return host.model_mut(); }

    // Looks the tooltip up by name on each call. A missing name is recorded as a failure and gives
    // a default handle, so the empty optional is not dereferenced.
    widget::FrameHandle frame() {
        const auto found = model()->arena.lookup("RenderTip");
        EXPECT_TRUE(found.has_value());
        return found.value_or(widget::FrameHandle{});
    }

    // Runs `draw` with the tooltip's wrapper on top of the stack (the `self` of a method).
    template <class Draw>
    Step with_tooltip(const char* global, Draw&& draw) {
        // The global is pushed and its absolute index handed to `draw`; unlike -1, that index
        // still names the wrapper after `draw` has pushed more values. The result is kept before
        // the pop, so a returned error also leaves the stack clean. Only one value is popped, so
        // `draw` must leave the stack as it found it.
        lua_State* L = host.lua();
        lua_getglobal(L, global);
        Step result = draw(L, lua_gettop(L));
        lua_pop(L, 1);
        return result;
    }

    // Does not clear the tooltip first: a second call appends its lines below those of the first,
    // and a test that wants a fresh drawing calls clear() in between. An empty `instance` draws
    // the bare template, as for an item nobody holds.
    Step render(const item_stats::ItemTemplateView& view, bool equipped_header = false, bool brief = false,
                const std::optional<tooltip_item::render::ItemInstance>& instance = std::nullopt) {
        return with_tooltip("RenderTip", [&](lua_State* L, int self) {
            return tooltip_item::render::render_view(L, self, view, equipped_header, brief, instance);
        });
    }

    // The tooltip's lines as drawn.
    std::vector<RenderLine> lines() {
        // Same order as in clear(): the handle first, then the model handle that stays alive while
        // the regions are read.
        const widget::FrameHandle tip_frame = frame();
        const model::ModelMut m = model();
        auto tip = tooltip::tip_mut(*m, tip_frame);
        // A frame without tooltip state is recorded as a failure and gives no lines, so a caller
        // that indexes the result should check its size first.
        EXPECT_TRUE(tip.has_value());
        std::vector<RenderLine> out;
        if (!tip) return out;
        // left_cells and right_cells run in parallel and hold keys into region_data; line i is
        // made of entry i of both, and only the first line_count entries belong to the current
        // drawing.
        for (size_t i = 0; i < (*tip)->line_count; ++i) {
            const types::RegionData& left = m->region_data[(*tip)->left_cells[i]];
            const types::RegionData& right = m->region_data[(*tip)->right_cells[i]];
            RenderLine line{left.text.value_or(""),
                            {left.text_color.r, left.text_color.g, left.text_color.b, left.text_color.a}};
            // Both conditions count: a hidden cell that still holds a text and a shown cell
            // without one are equally reported as no right cell.
            if (!right.hidden && right.text) {
                line.right = *right.text;
                line.right_color = Rgba{right.text_color.r, right.text_color.g, right.text_color.b, right.text_color.a};
            }
            line.wrap = left.wrap_width.has_value();
            out.push_back(std::move(line));
        }
        return out;
    }

    // For tests that care only about which lines appear and in what order; colours, right cells
    // and wrapping are dropped. The loop keeps the temporary vector alive, so its strings can be
    // moved out.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (RenderLine& line : lines()) out.push_back(std::move(line.left));
        return out;
    }
};

}  // namespace quarnel_ui::script::testing
