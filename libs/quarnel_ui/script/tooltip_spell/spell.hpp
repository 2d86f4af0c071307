// Spell tooltips: the look-up of a stored view (recording an ask when it is missing), the lines a
// view becomes, the wait of a tooltip whose view has not arrived yet and its refill, and the
// by-id entry points the Lua methods, the item link methods and SetTalent end in.
// Everything here appends through the tooltip model and never holds the script model while Lua
// runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/tooltip_spell/state.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip_spell {

using widget::FrameHandle;

// How a view is drawn: as an aura (gold title, dispel type, the aura's text only), with the rank
// at the top right, from the pet book (no reagents line).
struct RenderFlags {
    bool aura_mode = false;
    bool show_rank = false;
    bool pet_book = false;
    bool operator==(const RenderFlags&) const = default;
};

// The talent part of a SetTalent tooltip, built by the talent API.
struct TalentLines {
    std::vector<std::string> requirements{};  // shown in red
    std::optional<std::string> rank_line{};
    std::optional<std::string> next_rank_text{};
    uint32_t next_spell_id = 0;  // 0: no next rank
    bool exceptional = false;    // the full spell lines are shown
    bool learnable = false;      // the learn hint is shown
    bool operator==(const TalentLines&) const = default;
};

// A quest reward spell: its id and, when known, its name (the placeholder while waiting).
struct RewardSpell {
    uint32_t spell_id = 0;
    std::optional<std::string> name{};
};

// ---- the stores ----------------------------------------------------------------------------

// A copy of the book's view of the spell; a miss of an id other than 0 enters the book's asks.
std::optional<SpellTooltipView> spell_view_of(model::Model& model, uint32_t spell_id, bool pet_book);
std::optional<SpellTooltipView> spell_view_of(lua_State* L, uint32_t spell_id, bool pet_book);

// Stores the view (replacing an older one, leaving the asks) and refills every tooltip waiting
// for it in that book. The refills' errors come back, in order; the others are answered still.
std::vector<LuaError> store_spell_view(lua_State* L, bool pet_book, uint32_t spell_id, SpellTooltipView view);

// The spells the interface may show from its own snapshots: quest rewards, craft spells, auras of
// the player and other units, tracking (ids of 0 dropped, duplicates kept).
std::vector<uint32_t> spell_tooltip_subjects(const model::Model& model);
// The pet bar's spells (command slots left out), then the pet spellbook's.
std::vector<uint32_t> pet_spell_tooltip_subjects(const model::Model& model);

// The book's asks, in no particular order; the set is left empty.
std::vector<uint32_t> take_spell_tooltip_asks(model::Model& model, bool pet_book);

// `tooltip` below is always an absolute stack index (or a pseudo-index) of the tooltip's table.

// ---- lines and waits -------------------------------------------------------------------------

// Appends the view's lines to the tooltip at stack index `tooltip`; the first failing append ends
// it. Neither clears nor shows.
Step render_spell(lua_State* L, int tooltip, const SpellTooltipView& view, RenderFlags flags,
                  const std::optional<std::string>& trailing, const std::optional<TalentLines>& talent);

// Renders the spell from its view, or writes the placeholder and leaves a wait behind; then shows
// or hides the tooltip by its lines. The caller cleared the tooltip.
Step fill_spell(lua_State* L, int tooltip, FrameHandle frame, uint32_t spell_id,
                const std::optional<std::string>& placeholder, RenderFlags flags,
                const std::optional<std::string>& trailing);

// Refills a tooltip waiting for this spell of this book when nobody touched it meanwhile; drops
// the wait when someone did or when the tooltip fades out.
Step answer_wait(lua_State* L, FrameHandle frame, uint32_t spell_id, bool pet_book);

// Every left cell's, then every right cell's text and explicit colour (all cells made so far);
// a cell whose region is gone gives two nones.
std::vector<DrawnCell> drawn_lines(const model::Model& model, const widget::kinds::TooltipState& tip);

// ---- by-id entry points ----------------------------------------------------------------------

// Clears the tooltip at `tooltip`, runs OnTooltipCleared, then `fill_spell`.
Step set_spell_by_id(lua_State* L, int tooltip, uint32_t spell_id, const std::optional<std::string>& placeholder,
                     RenderFlags flags, const std::optional<std::string>& trailing);
// A reward spell by id with its name as placeholder; without one the tooltip is emptied and hidden
// (OnTooltipCleared not run).
Step set_reward_spell(lua_State* L, int tooltip, const std::optional<RewardSpell>& reward);
// SetTalent's body: the talent's lines around the current rank's spell; never leaves a wait.
Step set_spell_with_talent(lua_State* L, int tooltip, uint32_t spell_id, const TalentLines& talent);

}  // namespace quarnel_ui::script::tooltip_spell
