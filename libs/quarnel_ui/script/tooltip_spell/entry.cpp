// The by-id entry points of spell tooltips: a spell by id (the Lua methods, the enchant links), a
// quest reward spell, and SetTalent's body. Each clears the tooltip before it writes.
#include <lua.hpp>

#include <optional>
#include <string>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

namespace quarnel_ui::script::tooltip_spell {

namespace entry_detail {

constexpr tooltip::Rgba kEntryWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The tooltip's frame, emptied; OnTooltipCleared is the caller's to run.
std::expected<FrameHandle, LuaError> cleared_frame(lua_State* L, int tooltip) {
    const std::expected<FrameHandle, LuaError> frame = object::frame_handle_of(L, tooltip);
    if (!frame) return frame;
    tooltip::clear_content(*model::borrow_mut(L), *frame);
    return frame;
}

}  // namespace entry_detail

Step set_spell_by_id(lua_State* L, int tooltip, uint32_t spell_id, const std::optional<std::string>& placeholder,
                     RenderFlags flags, const std::optional<std::string>& trailing) {
    const std::expected<FrameHandle, LuaError> frame = entry_detail::cleared_frame(L, tooltip);
    if (!frame) return std::unexpected(frame.error());
    if (Step cleared = tooltip::fire_cleared(L, *frame); !cleared) return cleared;
    return fill_spell(L, tooltip, *frame, spell_id, placeholder, flags, trailing);
}

Step set_reward_spell(lua_State* L, int tooltip, const std::optional<RewardSpell>& reward) {
    if (reward) return set_spell_by_id(L, tooltip, reward->spell_id, reward->name, RenderFlags{}, std::nullopt);
    const std::expected<FrameHandle, LuaError> frame = entry_detail::cleared_frame(L, tooltip);
    if (!frame) return std::unexpected(frame.error());
    return tooltip::show_or_hide_empty(L, *frame);
}

Step set_spell_with_talent(lua_State* L, int tooltip, uint32_t spell_id, const TalentLines& talent) {
    const std::expected<FrameHandle, LuaError> frame = entry_detail::cleared_frame(L, tooltip);
    if (!frame) return std::unexpected(frame.error());
    if (Step cleared = tooltip::fire_cleared(L, *frame); !cleared) return cleared;
    // Asking for the next rank's view lets a later SetTalent show its text.
    if (!talent.next_rank_text && talent.next_spell_id != 0) (void)spell_view_of(L, talent.next_spell_id, false);
    if (const std::optional<SpellTooltipView> view = spell_view_of(L, spell_id, false)) {
        if (Step rendered = render_spell(L, tooltip, *view, RenderFlags{}, std::nullopt, talent); !rendered)
            return rendered;
    } else if (talent.rank_line) {
        const tooltip::LineCell cell{*talent.rank_line, entry_detail::kEntryWhite};
        if (Step wrote = tooltip::append_line(L, tooltip, cell, std::nullopt, false); !wrote) return wrote;
    }
    return tooltip::show_or_hide_empty(L, *frame);
}

}  // namespace quarnel_ui::script::tooltip_spell
