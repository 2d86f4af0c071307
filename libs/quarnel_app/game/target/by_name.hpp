// Targeting by typed name, assisting and following: the name search picks the streamed unit whose
// cached name best matches a typed name (an exact name before a partial one, a longer common
// beginning before a shorter one, the nearer before the farther); the commit makes a unit the
// selection; assist selects what a basis unit targets; and the three request systems at the end of
// the targeting chain answer the slash commands' and interface's requests in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::target::by_name {

enum class NameSearch : uint8_t { AnyUnit = 0, PlayerOnly = 1 };
enum class Match : uint8_t { PrefixOk = 0, ExactOnly = 1 };
std::string_view to_string(NameSearch search);
std::string_view to_string(Match match);

struct NameMatch {
    engine::Entity entity;
    uint64_t guid = 0;
    std::string name;  // as the name cache holds it
};

// The name comparison: an exact match (same length, ASCII letters without regard to case), or the
// length of the common beginning (0: no match; `ExactOnly` admits only exact matches).
struct NameScore {
    bool exact = false;
    size_t common = 0;
};
NameScore score_name(std::string_view name, std::string_view typed, Match match);

struct ByNameScan {
    engine::Query<engine::Entity, const net::Guid&, const engine::Transform&, engine::Opt<const net::ObjectStore>>
        candidates;
    engine::Query<engine::Entity, const engine::Transform&, engine::Opt<const net::ObjectStore>,
                  engine::With<net::SelfPlayer>>
        self;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    using bundle = engine::Bundle<decltype(candidates), decltype(self), decltype(names), decltype(factions),
                                  decltype(reputations)>;

    [[nodiscard]] std::optional<NameMatch> resolve(std::string_view name, NameSearch search, bool live_friendly_only,
                                                   Match match) const;
};

// The chat input's lookup of a player by typed name (players only, partial names accepted).
struct PlayerLookup {
    engine::Query<const engine::GlobalTransform&, engine::With<net::SelfPlayer>> self;
    engine::Query<engine::Entity, const net::Guid&, const engine::GlobalTransform&> objects;
    using bundle = engine::Bundle<decltype(self), decltype(objects)>;

    [[nodiscard]] std::optional<std::pair<engine::Entity, uint64_t>> find(const names::NameCache& names,
                                                                         std::string_view typed) const;
};

struct SelectCommit {
    engine::ResMut<Selection> selection;
    creature_anim::AttackSeam seam;
    engine::Query<const net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::Opt<const net::Guid>, engine::Opt<const net::ObjectStore>,
                  engine::Opt<const creature_anim::Engaged>, engine::With<net::SelfPlayer>>
        self;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::Res<relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    engine::Option<engine::Res<AssistAttack>> assist_attack;
    using bundle = engine::Bundle<decltype(selection), decltype(seam), decltype(stores), decltype(self),
                                  decltype(index), decltype(factions), decltype(reputations), decltype(assist_attack)>;

    scan::Commit commit(engine::Entity entity, uint64_t guid);
    void clear();
    [[nodiscard]] bool engaged() const;
    void assist(engine::Entity basis, std::string_view source);
    [[nodiscard]] const net::ObjectFields* fields_of(engine::Entity entity) const;
    [[nodiscard]] const net::ObjectFields* player_fields() const;
};

void assist_named(const ByNameScan& scan, SelectCommit& commit, const std::optional<std::string>& name,
                  std::string_view source);
void target_named(const ByNameScan& scan, SelectCommit& commit, std::string_view name, Match match);

// What a follow request checks and changes besides the name search.
struct FollowGate {
    engine::ResMut<player::follow::FollowState> follow;
    engine::ResMut<player::approach::Approach> approach;
    engine::Option<engine::Res<spell::inflight::PendingCast>> pending;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::ResMut<ui_action::UiErrorKeys> errors;
    using bundle = engine::Bundle<decltype(follow), decltype(approach), decltype(pending), decltype(group),
                                  decltype(errors)>;
};

void target_by_name_requests(engine::MessageReader<TargetByNameRequest> requests, ByNameScan scan,
                             SelectCommit commit);
void assist_requests(engine::MessageReader<AssistRequest> requests, ByNameScan scan, SelectCommit commit);
void follow_requests(engine::MessageReader<player::follow::FollowRequest> requests, ByNameScan scan,
                     SelectCommit commit, FollowGate gate);

}  // namespace quarnel_app::target::by_name
