// The auto-follow notices of the interface and the hand-over of its follow requests: the feed tells
// "AUTOFOLLOW_BEGIN" with the followee's name when following starts (or the followee changes, after an
// "AUTOFOLLOW_END") and "AUTOFOLLOW_END" when it stops, frame by frame from the player's follow state;
// a new interpreter hears the beginning again without an end first. The drain passes the requests of
// FollowUnit and FollowByName on, in order, to the player's follow logic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/player/follow.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_ui::script::follow {
struct FollowRequest;
}

namespace quarnel_app::ui_follow {

using ScriptHost = engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>>;

// What the interface was last told: "AUTOFOLLOW_BEGIN" fired and not ended yet, for which followee,
// and to which interpreter (its session number, 0 before any).
struct FollowFeed {
    bool told = false;
    std::optional<uint64_t> told_target;
    uint64_t interpreter = 0;
};

// One notice to fire: the beginning with the followee's name, or the end.
struct FollowNotice {
    enum class Kind : uint8_t { Begin, End };
    Kind kind = Kind::End;
    std::string name;  // of a beginning
    bool operator==(const FollowNotice&) const = default;
};

// One frame's step of the feed for the interpreter of that session number: the notices to fire, in
// order, with the memory updated.
[[nodiscard]] std::vector<FollowNotice> follow_notices(FollowFeed& feed, uint64_t interpreter,
                                                       const player::follow::FollowState& state);

// The interface's follow request as the player's follow logic takes it, one to one.
[[nodiscard]] player::follow::FollowRequest follow_request_of(const quarnel_ui::script::follow::FollowRequest& request);

// UiFeed. Nothing while the script host does not exist.
void feed_follow(ScriptHost vm, engine::Res<player::follow::FollowState> state, engine::ResMut<FollowFeed> feed);
// After UiInput.
void drain_follow(ScriptHost vm, engine::MessageWriter<player::follow::FollowRequest> requests);

}  // namespace quarnel_app::ui_follow
