// The NPC windows the client keeps so far, as NPC sessions.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"

namespace quarnel_app::ui_session {

template <>
struct NpcSession<ui_gossip::GossipState> {
    static std::optional<uint64_t> npc(const ui_gossip::GossipState& s) { return s.npc; }
    static void close(ui_gossip::GossipState& s) { s.clear(); }  // the NPC texts stay
};

// A quest dialog opened from an item (high 16 bits 0x4000) is on no NPC; walking away from a player
// who shared a quest declines it.
template <>
struct NpcSession<ui_quest::QuestGiver> {
    static constexpr uint8_t kPushDeclined = 3;
    static std::optional<uint64_t> npc(const ui_quest::QuestGiver& s) {
        if (s.npc && ui_quest::is_item_giver(*s.npc)) return std::nullopt;
        return s.npc;
    }
    static std::optional<::quarnel_app::net::ClientCommand> walk_away_send(const ui_quest::QuestGiver&, uint64_t npc) {
        if (!is_player_guid(npc)) return std::nullopt;
        return ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::QuestPushResult>(
            npc, kPushDeclined);
    }
    // The statuses and the status counter are not the dialog's: they stay.
    static void close(ui_quest::QuestGiver& s) { s.clear(); }
};

template <>
struct NpcSession<ui_merchant::MerchantOpen> {
    static std::optional<uint64_t> npc(const ui_merchant::MerchantOpen& s) { return s.vendor; }
    static void close(ui_merchant::MerchantOpen& s) { s = ui_merchant::MerchantOpen{}; }
};

template <>
struct NpcSession<ui_trainer::TrainerOpen> {
    static std::optional<uint64_t> npc(const ui_trainer::TrainerOpen& s) { return s.trainer; }
    static void close(ui_trainer::TrainerOpen& s) { s = ui_trainer::TrainerOpen{}; }
};

}  // namespace quarnel_app::ui_session
