// The tabard designer's per-frame systems: the reset at each world login, the feed that tells the
// designer the guild's emblem and its events and mirrors the design being edited onto the player's
// own tabard, and the drain that checks a save locally before it is sent. The feed and the drain do
// nothing while the interface script host does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/ui_tabard/design.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_ui/script/tabard/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_guild {
struct GuildState;
}

namespace quarnel_app::ui_tabard {

using GuildEmblem = quarnel_formats::characters::sections::GuildEmblem;
using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using Commands = engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

inline constexpr std::string_view kTag = "ui_tabard";
// What saving an emblem costs, in copper.
inline constexpr uint32_t kEmblemPrice = 100000;

// What the local checks of a save read about the player: the guild's current emblem (none while the
// player has no guild or its record has not arrived), the guild rank and the money (none unknown).
struct SaverFacts {
    std::optional<GuildEmblem> current;
    std::optional<uint32_t> money;
    uint32_t rank = 0;
};

// The key of the first local check the design fails, or none when it may be sent: the parts' ranges,
// a guild whose emblem is known, a design that differs from it, the guild master's rank, the price.
std::optional<std::string_view> preflight(const GuildEmblem& design, const SaverFacts& saver);

// The designer's two memos: the host last handed over and the guild identity count last seen.
struct TabardMemos {
    ui_script::VmMemo<std::optional<quarnel_ui::script::tabard::TabardHost>> host;
    ui_script::VmMemo<std::optional<uint64_t>> guild_changes;
};

void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<TabardOpen> open, engine::ResMut<TabardDesign> design);
void feed_tabard(ScriptHost vm, engine::ResMut<TabardOpen> open, engine::ResMut<TabardDesign> design,
                 engine::Res<ui_guild::GuildState> guilds, SelfFields self, Commands commands,
                 engine::Option<engine::ResMut<portrait::PaperDollBooth>> booth, ui_action::MessageSink sink,
                 engine::Local<TabardMemos> memos);
void drain_tabard(ScriptHost vm, engine::ResMut<TabardOpen> open, engine::Res<ui_guild::GuildState> guilds,
                  SelfFields self, Commands commands, ui_action::MessageSink sink);

}  // namespace quarnel_app::ui_tabard
