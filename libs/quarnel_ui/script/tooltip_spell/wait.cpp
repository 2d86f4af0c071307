// A spell tooltip whose view is missing: the placeholder it shows, the wait it leaves behind with a
// picture of its cells, and the refill when the view arrives and the picture still matches.
#include <lua.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

namespace quarnel_ui::script::tooltip_spell {

namespace wait_detail {

constexpr tooltip::Rgba kPlaceholderWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A dead region or one without data still yields an empty pair, so the cell keeps its place in the
// list and later cells stay aligned.
DrawnCell drawn_cell(const model::Model& model, widget::RegionHandle region) {
    if (!model.arena.is_live(region)) return {};
    const auto found = model.region_data.find(region);
    if (found == model.region_data.end()) return {};
    const types::RegionData& data = found->second;
    std::optional<std::array<float, 4>> color;
    // The colour is recorded only when it was set explicitly. Without the override it stays empty,
    // so a differing text_color alone does not count as a change.
    if (data.color_override) color = std::array<float, 4>{data.text_color.r, data.text_color.g, data.text_color.b,
                                                          data.text_color.a};
    return {data.text, color};
}

// Colours compare bit for bit, so a NaN a script wrote still matches itself.
bool same_color(const std::optional<std::array<float, 4>>& a, const std::optional<std::array<float, 4>>& b) {
    // After this check both are set or both are empty, so testing `a` alone is enough before
    // reading the two arrays.
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    // Bitwise comparison also means that 0.0 and -0.0 count as different colours.
    for (size_t i = 0; i < 4; ++i)
        if (std::bit_cast<uint32_t>((*a)[i]) != std::bit_cast<uint32_t>((*b)[i])) return false;
    return true;
}

bool same_drawing(const std::vector<DrawnCell>& a, const std::vector<DrawnCell>& b) {
    // Cells are only compared by position when the counts agree. A cell added since the picture
    // was taken therefore counts as a change, and b[i] stays in range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !same_color(a[i].second, b[i].second)) return false;
    return true;
}

}  // namespace wait_detail

std::vector<DrawnCell> drawn_lines(const model::Model& model, const widget::kinds::TooltipState& tip) {
    std::vector<DrawnCell> out;
    out.reserve(tip.left_cells.size() + tip.right_cells.size());
    // Left before right has to stay fixed, since the picture in a wait is compared by index with a
    // later call's result.
    for (const widget::RegionHandle region : tip.left_cells) out.push_back(wait_detail::drawn_cell(model, region));
    for (const widget::RegionHandle region : tip.right_cells) out.push_back(wait_detail::drawn_cell(model, region));
    return out;
}

Step fill_spell(lua_State* L, int tooltip, FrameHandle frame, uint32_t spell_id,
                const std::optional<std::string>& placeholder, RenderFlags flags,
                const std::optional<std::string>& trailing) {
    // With the view at hand no wait is recorded. A miss has already entered the ask by the time
    // the code below runs.
    if (const std::optional<SpellTooltipView> view = spell_view_of(L, spell_id, flags.pet_book)) {
        if (Step rendered = render_spell(L, tooltip, *view, flags, trailing, std::nullopt); !rendered) return rendered;
        return tooltip::show_or_hide_empty(L, frame);
    }
    // Without a placeholder no line is added, but the wait below is still recorded.
    if (placeholder) {
        const tooltip::LineCell cell{*placeholder, wait_detail::kPlaceholderWhite};
        if (Step wrote = tooltip::append_line(L, tooltip, cell, std::nullopt, false); !wrote) return wrote;
    }
    // Id 0 never enters the asks, so a wait for it would have no view to expect.
    if (spell_id != 0) {
        // The borrow opens after append_line and closes before show_or_hide_empty, so the model is
        // not held across either call.
        const model::ModelMut model = model::borrow_mut(L);
        const std::expected<widget::kinds::TooltipState*, LuaError> tip = tooltip::tip_mut(*model, frame);
        if (!tip) return std::unexpected(LuaError{"not a GameTooltip"});
        // The picture is taken after the placeholder is written and so includes it; taken earlier,
        // it would not match on arrival. An older wait of this frame is replaced.
        model->spell_tooltips->waits.insert_or_assign(
            frame, SpellWait{drawn_lines(*model, **tip), placeholder, trailing, spell_id, flags.aura_mode,
                             flags.show_rank, flags.pet_book});
    }
    return tooltip::show_or_hide_empty(L, frame);
}

Step answer_wait(lua_State* L, FrameHandle frame, uint32_t spell_id, bool pet_book) {
    SpellWait wait;
    ids::ScriptId id = 0;
    {
        const model::ModelMut model = model::borrow_mut(L);
        auto& waits = model->spell_tooltips->waits;
        const auto found = waits.find(frame);
        // The frame may have moved on since it was listed. If it now waits for spell 8, an answer
        // for spell 5 returns success and keeps that newer wait.
        if (found == waits.end() || found->second.spell_id != spell_id || found->second.pet_book != pet_book) return {};
        // Copied because the entry is erased below, while its placeholder, trailing line and flags
        // are still needed for the refill.
        wait = found->second;
        const std::expected<widget::kinds::TooltipState*, LuaError> tip = tooltip::tip_mut(*model, frame);
        if (!tip) return std::unexpected(LuaError{"not a GameTooltip"});
        // A fading tooltip, or one someone wrote into meanwhile, is not refilled.
        if ((*tip)->fade_started || !wait_detail::same_drawing(drawn_lines(*model, **tip), wait.drawn)) {
            waits.erase(frame);
            return {};
        }
        // Clearing comes after the comparison, which needs the cells as they were. The wait is
        // removed before the refill, so that any wait fill_spell leaves is a new one.
        tooltip::clear_content(*model, frame);
        waits.erase(frame);
        // Read while the model is borrowed; the wrapper is pushed only after the borrow has ended.
        id = model->frame_id(frame);
    }
    if (Step pushed = object::frame_wrapper(L, id); !pushed) return pushed;
    // The wrapper is on top of the stack here, and its absolute index stays right while the refill
    // pushes more values.
    const int table = lua_gettop(L);
    const RenderFlags flags{wait.aura_mode, wait.show_rank, pet_book};
    Step filled = fill_spell(L, table, frame, spell_id, wait.placeholder, flags, wait.trailing);
    // Drops the wrapper and anything above it, whether the fill succeeded or returned an error, so
    // the stack is back at its earlier height.
    lua_settop(L, table - 1);
    return filled;
}

}  // namespace quarnel_ui::script::tooltip_spell
