// The talent feed: behind its gate, the pages of the player's class rebuilt from the talent tables,
// the known spells and the spell table, pushed into the script host when they differ from what that
// interpreter holds, with "CHARACTER_POINTS_CHANGED" carrying how the unspent talent points and the
// learnable professions moved since the last push.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/interface/ui_talent/talents.hpp"
#include "quarnel_ui/script/talent/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_talent {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;
using SelfFields = engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>>;
using SelfChanged = engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>,
                                  engine::Changed<::quarnel_app::net::ObjectStore>>;

inline constexpr std::string_view kFeed = "feed_talents";

// The points last announced to one interpreter; unseen until its first announcement.
struct PointsMemo {
    bool seen = false;
    uint32_t talent_points = 0;
    uint32_t free_professions = 0;
    bool operator==(const PointsMemo&) const = default;
};

// What the feed last pushed into one interpreter: none until the first push, so that a new
// interpreter always hears the pages once, empty or not.
struct FeedMemory {
    std::optional<quarnel_ui::script::talent::TalentUiState> pages;
    PointsMemo points;
};

// UnitFeed. Nothing without a script host; nothing pushed without the talent tables, the spell table
// or the player's object.
void feed_talents(ScriptHost vm, engine::Option<engine::Res<Talents>> talents,
                  engine::Res<ui_action::PlayerActions> actions, engine::Option<engine::Res<ui_action::Spells>> spells,
                  SelfFields self, SelfChanged self_changed, engine::Local<ui_script::VmMemo<FeedMemory>> memo);

}  // namespace quarnel_app::ui_talent
