// The reputation feed.
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/relations.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_app/ui_sheet/seat.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_sheet {

namespace sheet_social_detail {

using quarnel_ui::script::UiScript;

// The interface's reputation requests as client commands; without a command channel they are
// dropped (the server keeps its own state).
void send_reputation_changes(UiScript& vm, net::NetCommands* commands) {
    using net::ClientCommand;
    using net::ClientCommandKind;
    // The requests are taken before the channel is checked, so without a channel they are
    // discarded here rather than left for a later frame.
    for (const auto& send : vm.take_reputation_sends()) {
        if (!commands) continue;
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                // The two named request types carry a list id and a flag. The final branch takes
                // every other alternative as a watch change, so a new type added to the variant
                // would land there and must either offer wire_id() or get its own branch.
                if constexpr (std::is_same_v<T, quarnel_ui::script::reputation::AtWarSend>)
                    (void)commands->send(ClientCommand::make<ClientCommandKind::SetFactionAtWar>(uint32_t(s.rep_list_id), s.at_war));
                else if constexpr (std::is_same_v<T, quarnel_ui::script::reputation::InactiveSend>)
                    (void)commands->send(
                        ClientCommand::make<ClientCommandKind::SetFactionInactive>(uint32_t(s.rep_list_id), s.inactive));
                else
                    (void)commands->send(ClientCommand::make<ClientCommandKind::SetWatchedFaction>(s.wire_id()));
            },
            send);
    }
}

}  // namespace sheet_social_detail

// Runs in two halves: the interface's own changes go out to the server first, then the current
// standings are converted and pushed back if they differ from the memo.
void feed_reputation(engine::World& world) {
    using namespace sheet_social_detail;
    const SheetSeat seat = sheet_seat(world);
    if (!seat.vm) return;
    UiScript* vm = seat.vm;
    SheetMemo& memo = *seat.memo;
    // Done ahead of the check below, so requests still go out while the standings or the player's
    // object are absent.
    send_reputation_changes(*vm, world.res_mut<net::NetCommands>());
    const auto* reps = world.res<net::Reputations>();
    const auto* store = own_store(world);
    if (!reps || !store) return;
    const net::ObjectFields* me = &store->fields;
    const auto* factions = world.res<target::relations::Factions>();
    std::optional<int32_t> watched;
    // A negative value means no watched faction: 0xFFFFFFFF reads as -1 and leaves watched empty,
    // while 0 is kept.
    if (const auto w = me->player_watched_faction(); w && int32_t(*w) >= 0) watched = int32_t(*w);
    ReputationState rows = reputation_rows(*reps, factions ? &factions->catalog : nullptr, me->unit_race().value_or(0),
                                           me->unit_class().value_or(0), watched);
    // An empty memo differs even from a state without rows, so a fresh memo leads to one push.
    if (memo.reputation == rows) return;
    vm->set_reputation(rows);
    memo.reputation = std::move(rows);
}

}  // namespace quarnel_app::ui_sheet
