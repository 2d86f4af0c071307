/*
 * Compares the player's follow state with what the interface was last told and fires the
 * difference as events, and passes the interface's follow requests the other way. The comparison
 * is a plain function over FollowFeed, so the system around it only fetches the state, stores the
 * memory and fires the notices.
 */
#include "quarnel_app/interface/ui_follow/feed.hpp"

#include <variant>

#include "quarnel_app/game/target/by_name.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/follow/state.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_follow {

namespace {

FollowNotice begin(const player::follow::FollowState& state) {
    return {FollowNotice::Kind::Begin, state.followee_name};
}
FollowNotice end() { return {FollowNotice::Kind::End, {}}; }

}  // namespace

// Works on changes of followee alone: a new name for the same GUID gives no notice. Going from
// followee 5 to 7 yields an end and then a beginning, and from 5 to none yields one end, after
// which later frames yield nothing.
std::vector<FollowNotice> follow_notices(FollowFeed& feed, uint64_t interpreter,
                                         const player::follow::FollowState& state) {
    std::vector<FollowNotice> out;
    const std::optional<uint64_t>& followee = state.followee;
    if (interpreter != feed.interpreter) {
        // A new interface never heard the old beginning, so it gets no end for it.
        feed.interpreter = interpreter;
        // Cleared even when nobody is followed, so the next start gives a beginning without an end
        // before it.
        feed.told = false;
        if (followee) {
            out.push_back(begin(state));
            feed.told = true;
            feed.told_target = followee;
        }
        return out;
    }
    if (!followee) {
        if (feed.told) out.push_back(end());
        // The old target stays stored, but with told false it is not trusted: following the same
        // player again still gives a beginning.
        feed.told = false;
        return out;
    }
    if (feed.told && feed.told_target != followee) out.push_back(end());
    if (!feed.told || feed.told_target != followee) out.push_back(begin(state));
    feed.told = true;
    feed.told_target = followee;
    return out;
}

player::follow::FollowRequest follow_request_of(const quarnel_ui::script::follow::FollowRequest& request) {
    using Script = quarnel_ui::script::follow::FollowRequest;
    using player::follow::FollowRequest;
    if (const auto* by_name = std::get_if<Script::ByName>(&request.request))
        return FollowRequest::named(by_name->name, by_name->exact ? target::by_name::Match::ExactOnly
                                                                  : target::by_name::Match::PrefixOk);
    // The variant is taken to hold a unit token here; std::get throws if it holds anything else.
    return FollowRequest::token(std::get<Script::Unit>(request.request).token);
}

void feed_follow(ScriptHost vm, engine::Res<player::follow::FollowState> state, engine::ResMut<FollowFeed> feed) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    // The memory changes only when something is told or the interpreter changes.
    FollowFeed next = feed.get();
    // Runs on a copy, because calling edit every frame would mark the resource as changed even
    // when nothing was told.
    const std::vector<FollowNotice> notices = follow_notices(next, ui.session(), *state);
    const FollowFeed& was = feed.get();
    if (next.told != was.told || next.told_target != was.told_target || next.interpreter != was.interpreter)
        feed.edit() = next;
    for (const FollowNotice& n : notices) {
        if (n.kind == FollowNotice::Kind::Begin)
            ui.fire_event("AUTOFOLLOW_BEGIN", {quarnel_ui::script::types::ScriptValue(n.name)});
        else
            ui.fire_event("AUTOFOLLOW_END", {});
    }
}

void drain_follow(ScriptHost vm, engine::MessageWriter<player::follow::FollowRequest> requests) {
    if (!vm) return;
    for (const auto& request : (*vm).bypass_change_detection().take_follow_requests())
        requests.write(follow_request_of(request));
}

}  // namespace quarnel_app::ui_follow
