// The craft window's systems: the per-frame snapshot of the open craft line with its events, and
// the interface's DoCraft casts and close. They do nothing while the interface script host does
// not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/interface/ui_craft/craft.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_tradeskill/feed.hpp"
#include "quarnel_ui/script/craft/state.hpp"

namespace quarnel_app::ui_craft {

using quarnel_ui::script::craft::CraftRecipe;
using quarnel_ui::script::craft::CraftState;
using ui_tradeskill::ScriptHost;

// What a craft links to, (is a spell, id): the item of its first create-item effect, else the
// spell its first learn-spell effect teaches, else the craft itself.
[[nodiscard]] std::pair<bool, uint32_t> craft_link(const ui_tradeskill::SpellDisplay& spell);
// An enchant-item or temporary enchant-item first effect.
[[nodiscard]] bool is_enchantment(const ui_tradeskill::SpellDisplay& spell);

// The skill value a craft's difficulty is judged at: the current value with both bonuses (signed),
// kept within 0 and the largest unsigned value.
[[nodiscard]] uint32_t craft_skill_value(const ui_tradeskill::PlayerSkillSlot& slot);

void feed_craft(ScriptHost vm, engine::Res<CraftOpen> open, ui_tradeskill::RecipeCatalogs catalogs,
                ui_tradeskill::RecipeInputs inputs, engine::Option<engine::Res<spell::mods::SpellModifiers>> modifiers,
                engine::Local<ui_script::VmMemo<std::optional<CraftState>>> memo);

// The drain's work on this frame's DoCraft requests and the close.
void drain_craft_requests(quarnel_ui::script::UiScript& ui, CraftOpen& open, const ui_tradeskill::RecipeCast& cast);

// The system: runs exclusively, for the cast ladder takes the world.
void drain_craft(engine::World& world);

}  // namespace quarnel_app::ui_craft
