// The guild as the interface sees it. Once per frame the feed mirrors the player's guild and rank
// from the update fields; when anything the interface shows changed, it rebuilds the roster rows
// (sorted by the roster's key stack), pushes the guild snapshot and fires the roster, message of the
// day, guild change and invitation events. It also shows the lines of guild information answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_guild/sort.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/guild/state.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::net {
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_guild::feed {

using sort::RosterRow;

// What the feed last told one interpreter.
struct FedGuild {
    std::string motd;
    std::optional<GuildInvitation> invite;
    bool fed = false;
};

// Time since a member was last online, as the roster shows it.
struct LastOnline {
    uint32_t years = 0, months = 0, days = 0, hours = 0;
    bool operator==(const LastOnline&) const = default;
};
// All 0 for a member online, or offline for no time (or a time that is not a number).
[[nodiscard]] LastOnline last_online(uint8_t online_flags, float offline_days);

// One display row of a roster member; zone names from the area table, rank names from the guild's
// identity (both optional).
[[nodiscard]] RosterRow row(const GuildRosterMember& member, const quarnel_formats::area_table::AreaTableCatalog* zones,
                            const Identity* identity);
// Every member's row, ordered by the state's key stack and offline filter.
[[nodiscard]] std::vector<RosterRow> display_rows(const GuildState& state,
                                                  const quarnel_formats::area_table::AreaTableCatalog* zones,
                                                  const Identity* identity);
// The snapshot of the state with its rows in display order.
[[nodiscard]] quarnel_ui::script::guild::GuildState snapshot(const GuildState& state, const std::vector<RosterRow>& rows,
                                                             const Identity* identity);
// The guild name and founding lines of an information answer, as the interface's templates word them;
// a template the interface lacks gives no line.
[[nodiscard]] std::vector<ui_action::Shown> ginfo_lines(quarnel_ui::script::UiScript& vm, const GuildInfo& info);

using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;

void feed_guild(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, SelfFields self,
                engine::ResMut<GuildState> state, engine::Option<engine::Res<area::AreaTableRes>> zones,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_action::MessageSink sink,
                engine::Local<ui_script::VmMemo<FedGuild>> memo);

}  // namespace quarnel_app::ui_guild::feed
