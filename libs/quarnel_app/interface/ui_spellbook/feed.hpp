// The spellbook feed: each frame, behind its gate, the player's book rebuilt from the known spells,
// the spell catalog and the skill lines, pushed into the script host when it differs from what that
// interpreter holds, with "SPELLS_CHANGED" when the book changed, "CURRENT_SPELL_CAST_CHANGED" when
// a current mark did, and "LEARNED_SPELL_IN_TAB" (the 1-based tab) for each spell just learned.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/interface/ui_script/gate/watch.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_app::ui_spellbook {

// What the feed last saw and pushed into one interpreter.
struct FeedMemory {
    ui_script::gate::Watch templates;  // the item templates cached
    ui_script::gate::Watch cooldowns;  // start plus prune revisions of the cooldowns
    ui_script::gate::Watch presence;   // whether the player's own object exists
    quarnel_ui::script::spellbook::SpellBookState book;
};

// The system's own state: the memo per interpreter and the reader of item changes.
struct SpellbookFeedState {
    ui_script::VmMemo<FeedMemory> memo;
    items::ItemChanges changes;
};

// The system (UnitFeed, before CooldownEvents); without an installed script host it does nothing,
// and learned spells wait.
void feed_spellbook(engine::World& world, engine::Local<SpellbookFeedState> state);

}  // namespace quarnel_app::ui_spellbook
