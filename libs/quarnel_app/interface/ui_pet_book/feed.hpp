// The pet book feed: each frame, the pet's book rebuilt from the pet spell list and pushed into the
// script host when it differs from what that interpreter holds, with "SPELLS_CHANGED" when what the
// book lists changed (a cooldown, autocast state or current mark alone pushes without it).
#pragma once

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_pet_book {

// What the feed last pushed into one interpreter.
struct FeedMemory {
    quarnel_ui::script::spellbook::PetBookState book;
};

// The system (UnitFeed, before CooldownEvents). Without a script host nothing; without the spell
// table the book is never pushed; without a pet it is pushed empty, with the class's token.
void feed_pet_book(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<ui_pet::PetBar> bar,
                   engine::Option<engine::Res<ui_action::Spells>> spells,
                   engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> classes,
                   engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player,
                   ui_pet::PetUnit unit, engine::Option<engine::Res<ui_script::UiClock>> clock,
                   engine::Local<ui_script::VmMemo<FeedMemory>> memo);

}  // namespace quarnel_app::ui_pet_book
