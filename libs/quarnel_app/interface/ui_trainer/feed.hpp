// The trainer window's per-frame systems: the feed that keeps the service states current, pushes the
// window's snapshot with its events, logs refused purchases and publishes the tooltip spells; and
// the drain that turns the interface's purchases into client commands and closes the window
// locally. Both do nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/ecs/label.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_trainer/law.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_trainer {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using quarnel_ui::script::trainer::TrainerService;
using quarnel_ui::script::trainer::TrainerState;

// The trainer feed's set, within UiFeed after the unit feeds.
inline const engine::SetLabel TrainerFeed = engine::declare_set("quarnel_app::ui_trainer::TrainerFeed");

// The log line of a refused purchase's code.
[[nodiscard]] std::string_view failure_text(uint32_t code);

// A tooltip subject as the interface stores it: bit 0 for a spell, bit 8 for a pet spell, the id in
// the high 32 bits.
[[nodiscard]] uint64_t packed_tooltip(const law::TooltipSubject& subject);

// What the service states and the snapshot read of the rest of the game.
struct ReEvalInputs {
    engine::Query<engine::Entity, const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>
        player;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Option<engine::Res<ui_pet::PetBar>> pet_bar;
    engine::MessageReader<::quarnel_app::net::FieldChanged> changes;
    using bundle = engine::Bundle<decltype(player), decltype(stores), decltype(index), decltype(pet_bar),
                                  decltype(changes)>;
};

struct TrainerCatalogs {
    engine::Res<ui_action::PlayerActions> actions;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<ui_spellbook::SkillLines>> lines;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Res<items::Items> items;
    engine::Option<engine::Res<names::NameCache>> names;
    using bundle = engine::Bundle<decltype(actions), decltype(spells), decltype(lines), decltype(displays),
                                  decltype(items), decltype(names)>;
};

// What the feed last pushed into the interpreter: the snapshot, whether a trainer was open and
// which, and the trainer's name.
struct TrainerMemos {
    ui_script::VmMemo<std::optional<TrainerState>> state;
    ui_script::VmMemo<std::optional<std::pair<bool, uint64_t>>> open;
    ui_script::VmMemo<std::optional<std::string>> name;
};

void feed_trainer(ScriptHost vm, engine::ResMut<TrainerOpen> open, TrainerCatalogs catalogs, ReEvalInputs inputs,
                  engine::ResMut<TrainerErrors> errors, Commands commands,
                  engine::ResMut<TrainerTooltipSubjects> subjects, engine::Local<TrainerMemos> memos);
void drain_trainer(ScriptHost vm, engine::ResMut<TrainerOpen> open, Commands commands);

}  // namespace quarnel_app::ui_trainer
