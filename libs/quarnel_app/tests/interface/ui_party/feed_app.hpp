// A headless app around the party feed: the unit app's real interpreter and replicated units, the
// player in view, and the group state set through its own operations as the party handlers would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_party/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_party::feed_app {

using namespace ui_unit::unit_app;
using Events = std::vector<std::string>;

inline constexpr uint64_t kMe = 0x10;
inline constexpr uint64_t kAnn = 0x21, kBo = 0x22, kCy = 0x23, kDee = 0x24, kEd = 0x25;

inline MemberEntry member(std::string name, uint64_t guid, uint8_t flags = 0, uint8_t status = 0x01) {
    return {std::move(name), guid, status, flags};
}

// Update fields of a pet (a creature) whose summoner is `owner`.
inline Pairs pet_pairs(uint64_t pet, uint64_t owner, uint32_t health) {
    Pairs p = unit_pairs(pet, false, health, 20);
    p.insert(p.end(), {{12, uint32_t(owner)}, {13, uint32_t(owner >> 32)}});
    return p;
}
// A unit's fields with its summoned pet set (0 clears it).
inline Pairs with_pet(Pairs pairs, uint64_t pet) { return with(with(std::move(pairs), 8, uint32_t(pet)), 9, uint32_t(pet >> 32)); }

struct FeedApp : UnitApp {
    explicit FeedApp(bool player_in_view = true) {
        w.insert_resource(qnet::SelfGuid{kMe});
        if (player_in_view) spawn(kMe, unit_pairs(kMe, true, 100, 60), true);
        app.add_systems(engine::Update, engine::system<&feed::feed_party>("feed_party"));
    }
    GroupState& group() { return *w.res_mut<GroupState>(); }
    // A group list as the party handlers apply it.
    void list(uint8_t type, uint8_t own, std::vector<MemberEntry> members, uint64_t leader,
              std::optional<LootRule> loot = LootRule{}) {
        (void)group().apply_list(type, own, std::move(members), leader, loot, kMe);
    }
    void stats(uint64_t member, const MemberStats& info) { group().apply_stats(member, true, info); }
    const quarnel_ui::script::party::PartyState& roster() { return vm().model_mut()->party; }
    // Events of the given names only.
    Events frame_of(std::vector<std::string_view> names) { return only(frame(), std::move(names)); }
};

}  // namespace quarnel_app::ui_party::feed_app
