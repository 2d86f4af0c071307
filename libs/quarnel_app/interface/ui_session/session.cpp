/*
 * Decides whether a window may stay open at the player's distance from its NPC, and publishes the
 * NPC of the highest-ranked open window in one resource. The feed asks the window states in rank
 * order through their `NpcSession` specialisations, looks the GUID up in the GUID index and stores
 * both when either differs. The plugin creates that resource, which the feed needs in order to
 * publish anything, and runs the feed once network updates are applied.
 */
#include "quarnel_app/interface/ui_session/session.hpp"

#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/interface/ui_petition/session.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"

namespace quarnel_app::ui_session {

bool npc_in_reach(uint64_t guid, const glm::vec3& self, const std::optional<glm::vec3>& npc) {
    if (!npc) return false;
    // Squares are compared, so no root is taken: an offset of (3, 0, 4) gives 25, within 30.864,
    // while 6 yards gives 36, in reach only for a player's GUID.
    const glm::vec3 d = *npc - self;
    const float limit = is_player_guid(guid) ? kPlayerWalkAwaySq : kOtherWalkAwaySq;
    return d.x * d.x + d.y * d.y + d.z * d.z <= limit;
}

namespace {

template <class S>
std::optional<uint64_t> open_npc(const engine::World& world) {
    // A world without this resource counts as having the window closed.
    const auto* s = world.res<S>();
    return s ? NpcSession<S>::npc(*s) : std::nullopt;
}

// The windows in their interact rank: the first one open names the NPC.
template <class... S>
std::optional<uint64_t> first_open_npc(const engine::World& world) {
    std::optional<uint64_t> npc;
    ((npc = npc ? npc : open_npc<S>(world)), ...);  // left to right, each only while none is open
    return npc;
}

}  // namespace

void feed_interact_npc(engine::World& world) {
    const std::optional<uint64_t> npc =
        first_open_npc<ui_gossip::GossipState, ui_quest::QuestGiver, ui_merchant::MerchantOpen, ui_trainer::TrainerOpen,
                       ui_taxi::TaxiState, ui_trade::TradeSession, ui_bank::BankOpen, ui_auction::AuctionOpen,
                       ui_petition::GuildRegistrarState, ui_stable::StableOpen, ui_tabard::TabardOpen>(world);
    std::optional<engine::Entity> entity;
    // A GUID the index does not know is still published, with no entity.
    if (npc)
        if (const auto* index = world.res<::quarnel_app::net::GuidIndex>()) entity = index->find(*npc);
    const auto* now = world.res<InteractNpc>();
    if (!now || (now->guid == npc && now->entity == entity)) return;
    auto* out = world.res_mut<InteractNpc>();
    out->guid = npc;
    out->entity = entity;
}

void UiSessionPlugin::build(engine::App& app) {
    app.world().init_resource<InteractNpc>();
    app.add_systems(engine::Update,
                    engine::system<&feed_interact_npc>("quarnel_app::ui_session::feed_interact_npc")
                        .in_set(::quarnel_app::net::NetStage)
                        .after<&::quarnel_app::net::apply::apply_net_updates>()
                        .before<&::quarnel_app::net::motion::facing::drive_display_facing>());
}

}  // namespace quarnel_app::ui_session
