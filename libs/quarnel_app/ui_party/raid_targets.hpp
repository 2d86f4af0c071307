// The group state kept from the server's raid-target messages: which unit each of the eight raid
// target icons marks. The session's end forgets them with the rest of the group.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "quarnel_protocol/messages/group.hpp"

namespace quarnel_app::ui_party {

struct GroupState;

// A whole list replaces every icon; a single update sets one (GUID 0 clears it). Icons past 7 are
// dropped.
void apply_raid_targets(GroupState& group, const quarnel_protocol::messages::group::RaidTargetList& list);
void apply_raid_target(GroupState& group, const quarnel_protocol::messages::group::RaidTargetSet& one);

// Registers the raid-target handlers and the session's end (which forgets the group).
void register_raid_target_handlers(engine::App& app);

// For now only the group state and its raid targets.
struct UiPartyPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_party::UiPartyPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_party
