// The item renderer's own pieces, shared by its files: the line writer that keeps the first append
// error, what is copied out of the model before the first line, and the line groups in their order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/render.hpp"
#include "quarnel_ui/strings.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip_item::render::detail {

// Appends lines to one tooltip. The first failing append is kept and every later line is dropped,
// so a drawing ends at its first error with the lines before it in place.
class LineWriter {
public:
    LineWriter(lua_State* L, tooltip::FrameHandle frame) : L_(L), frame_(frame) {}

    lua_State* lua() const { return L_; }
    bool failed() const { return !status_; }
    const Step& status() const { return status_; }

    // The global text of `key` (none: the line is left out) filled with `args`.
    void keyed(std::string_view key, std::initializer_list<strings::Arg> args, const Rgba& color, bool wrap = false);
    // A line whose text is built here.
    void direct(std::string text, const Rgba& color, bool wrap = false);
    // A two-cell line.
    void pair(std::string left, const Rgba& left_color, std::string right, const Rgba& right_color);
    // The global text of `key`, or none.
    std::optional<std::string> text(std::string_view key) const;

private:
    void append(tooltip::LineCell left, std::optional<tooltip::LineCell> right, bool wrap);

    lua_State* L_;
    tooltip::FrameHandle frame_;
    Step status_{};
};

// What the drawing reads of the model, copied out under one borrow before the first line.
struct Prepared {
    bool required_spell_known = false;  // the view's required spell is in the spellbook
    bool learned = false;               // a spell the item teaches is in the spellbook
    std::optional<item_stats::ItemSetView> set{};
    std::unordered_set<uint32_t> worn{};  // item ids in the player's equipment slots 0-23
    item_stats::PlayerReqState req{};
};

// Copies what the drawing needs; asks for a missing item set.
Prepared prepare(lua_State* L, const item_stats::ItemTemplateView& view);

// The float-to-whole conversions of the damage lines.
int32_t damage_min_whole(float min);
int32_t damage_max_whole(float max);

// The line groups, in drawing order.
void draw_kind_line(LineWriter& out, const item_stats::ItemTemplateView& view, const item_stats::PlayerReqState& req);
void draw_combat_lines(LineWriter& out, const item_stats::ItemTemplateView& view);
void draw_enchant_lines(LineWriter& out, const item_stats::ItemTemplateView& view,
                        const std::optional<ItemInstance>& instance);
void draw_requirement_lines(LineWriter& out, const item_stats::ItemTemplateView& view, const Prepared& prepared);
// The set's skill line: red when the set names a skill whose value is below its rank.
void draw_set_skill_line(LineWriter& out, const item_stats::ItemSetView& set, bool below_rank);
void draw_set_block(LineWriter& out, const item_stats::ItemSetView& set, const Prepared& prepared);

}  // namespace quarnel_ui::script::tooltip_item::render::detail
