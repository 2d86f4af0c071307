// The reputation feed and the mouse-over tooltip driver.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/target/relations.hpp"
#include "quarnel_app/target/state.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_app/ui_sheet/seat.hpp"
#include "quarnel_app/ui_unit/held/held_units.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_sheet {

namespace sheet_social_detail {

using quarnel_ui::script::UiScript;

// The cursor in interface units (y up): logical pixels over the interface scale (the window's
// logical height over 768 times the uiScale setting); none outside the window.
std::optional<glm::vec2> cursor_in_interface(engine::World& world) {
    for (auto [win] : world.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>()) {
        if (!win.cursor_physical) return std::nullopt;
        float setting = 1.0f;
        if (const auto* cvars = world.res<cvars::Cvars>())
            if (auto text = cvars->get("uiScale")) setting = std::strtof(text->c_str(), nullptr);
        float scale = win.logical().y / 768.0f * setting;
        if (!(scale > 0.0f)) scale = 1.0f;
        const glm::vec2 logical = glm::vec2(*win.cursor_physical) / win.scale();
        return glm::vec2{logical.x, win.logical().y - logical.y} / scale;
    }
    return std::nullopt;
}

// The interface's reputation requests as client commands; without a command channel they are
// dropped (the server keeps its own state).
void send_reputation_changes(UiScript& vm, net::NetCommands* commands) {
    using net::ClientCommand;
    using net::ClientCommandKind;
    for (const auto& send : vm.take_reputation_sends()) {
        if (!commands) continue;
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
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

void feed_reputation(engine::World& world) {
    using namespace sheet_social_detail;
    const SheetSeat seat = sheet_seat(world);
    if (!seat.vm) return;
    UiScript* vm = seat.vm;
    SheetMemo& memo = *seat.memo;
    send_reputation_changes(*vm, world.res_mut<net::NetCommands>());
    const auto* reps = world.res<net::Reputations>();
    const auto* store = own_store(world);
    if (!reps || !store) return;
    const ObjectFields* me = &store->fields;
    const auto* factions = world.res<target::relations::Factions>();
    std::optional<int32_t> watched;
    if (const auto w = me->player_watched_faction(); w && int32_t(*w) >= 0) watched = int32_t(*w);
    ReputationState rows = reputation_rows(*reps, factions ? &factions->catalog : nullptr, me->unit_race().value_or(0),
                                           me->unit_class().value_or(0), watched);
    if (memo.reputation == rows) return;
    vm->set_reputation(rows);
    memo.reputation = std::move(rows);
}

void drive_mouseover_tooltip(engine::World& world) {
    using namespace sheet_social_detail;
    UiScript* vm = ui_script::installed_vm(world);
    auto& memos = world.init_resource<SheetFeedMemos>();
    if (!vm) {
        (void)memos.hover.get_reset_for(nullptr);
        return;
    }
    HoverMemo& memo = memos.hover.get_reset_for_session(vm->session()).value;
    std::optional<uint64_t> hovered;
    if (const auto* h = world.res<target::Hovered>()) {
        static const target::HoveredObject kNoObject;
        const auto* object = world.res<target::HoveredObject>();
        if (const auto unit = h->mouseover(object ? *object : kNoObject)) hovered = unit->second;
    }
    std::optional<UnitState> snapshot;
    if (hovered) snapshot = ui_unit::held::held_view(world, *hovered);
    if (!snapshot) hovered.reset();
    const std::optional<glm::vec2> at = cursor_in_interface(world);

    // The snapshot first, so the tooltip fills from it and its bar follows the unit's health.
    if (memo.snapshot != snapshot) {
        vm->set_unit("mouseover", snapshot);
        memo.snapshot = snapshot;
    }
    const std::optional<UnitState> kept = memo.snapshot;
    for (const HoverCall call : hover_step(memo, hovered, at)) {
        switch (call) {
            case HoverCall::Unit: (void)vm->world_tooltip_unit("mouseover"); break;
            case HoverCall::Move: vm->world_tooltip_move(memo.at->x, memo.at->y); break;
            case HoverCall::Fade: vm->world_tooltip_fade(); break;
        }
    }
    memo.snapshot = kept;
}

}  // namespace quarnel_app::ui_sheet
