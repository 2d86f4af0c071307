// The inventory scene's feeder: it stands in for the game side's action-bar and loot feeds, which no
// part of the client has yet. After each frame it stores the server's action buttons (with the
// spells' icons from the spell table) as the interface's action slots, and the server's last loot
// answer (with the item names of the query cache, asked for once when missing) as the open loot
// window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/loot/state.hpp"

namespace quarnel_app::ui_inventory::scene_feeder {

using quarnel_protocol::messages::loot::LootResponse;

// The server's last loot answer, kept by the feeder's own handler.
struct ServerLoot {
    std::optional<LootResponse> answer;
};

inline void keep_loot_answer(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerLoot> loot) {
    if (const auto* answer = e->get<LootResponse>()) loot.edit().answer = *answer;
}

// The served game's money text of a loot window's money row: gold, silver and copper, the empty
// ones left out.
inline std::string money_text(uint32_t copper) {
    std::string out;
    const auto part = [&out](uint32_t amount, const char* unit) {
        if (amount == 0) return;
        if (!out.empty()) out += ' ';
        out += fmt::format("{} {}", amount, unit);
    };
    part(copper / 10000, "Gold");
    part(copper / 100 % 100, "Silver");
    part(copper % 100, "Copper");
    return out.empty() ? "0 Copper" : out;
}

class InventoryFeeder {
public:
    explicit InventoryFeeder(engine::App& app) {
        app.world().init_resource<ServerLoot>();
        quarnel_app::net::handlers::net_handler(app.world(), quarnel_protocol::events::SessionEventKind::LootResponse,
                                                "quarnel_app::ui_inventory::scene_feeder::keep_loot_answer", &keep_loot_answer);
    }

    void operator()(engine::World& world) {
        auto* vm = ui_script::installed_vm(world);
        if (vm == nullptr) return;
        if (vm != fed_to_) {
            // A new interpreter holds nothing of what the last one was given.
            fed_to_ = vm;
            actions_.clear();
            loot_.reset();
        }
        feed_actions(world, *vm);
        feed_loot(world, *vm);
    }

private:
    void feed_actions(engine::World& world, quarnel_ui::script::UiScript& vm) {
        namespace action = quarnel_ui::script::action;
        const auto* buttons = world.res<ui_action::PlayerActions>();
        if (!buttons) return;
        const auto* spells = world.res<ui_action::Spells>();
        std::map<uint32_t, action::ActionSlot> slots;
        for (const auto& [wire_slot, button] : buttons->buttons) {
            action::ActionSlot slot;
            slot.id = button.action;
            slot.kind = button.type;
            if (button.type == action::kSpell && spells)
                if (const auto* spell = spells->get(button.action)) slot.texture = spell->icon;
            slots[uint32_t(wire_slot) + 1] = std::move(slot);  // the interface numbers slots from 1
        }
        if (slots == actions_) return;
        for (const auto& [slot, held] : actions_)
            if (!slots.contains(slot)) vm.set_action(slot, std::nullopt);
        for (const auto& [slot, contents] : slots) vm.set_action(slot, contents);
        actions_ = std::move(slots);
    }

    void feed_loot(engine::World& world, quarnel_ui::script::UiScript& vm) {
        namespace loot = quarnel_ui::script::loot;
        const auto* server = world.res<ServerLoot>();
        if (!server || !server->answer) return;
        const auto* items = world.res<items::Items>();
        auto* commands = world.res_mut<net::NetCommands>();
        loot::LootState state;
        state.source_is_unit = true;
        if (server->answer->money > 0)
            state.rows.push_back(loot::LootRow{.name = money_text(server->answer->money),
                                               .texture = "Interface\\Icons\\INV_Misc_Coin_01",
                                               .quality = 0,
                                               .coin = true});
        for (const auto& item : server->answer->items) {
            loot::LootRow row;
            row.item_id = item.entry;
            row.quantity = item.count;
            row.random_property = item.random_property;
            if (const auto* info = items ? items->template_of(item.entry, 0, commands) : nullptr) {
                row.name = info->name;
                row.quality = info->quality;
                row.link = quarnel_ui::script::item_stats::item_link(info->quality, item.entry, info->name);
            }
            state.rows.emplace_back(std::move(row));
        }
        if (loot_ == state) return;
        vm.set_loot(state);
        loot_ = std::move(state);
    }

    quarnel_ui::script::UiScript* fed_to_ = nullptr;
    std::map<uint32_t, quarnel_ui::script::action::ActionSlot> actions_;
    std::optional<quarnel_ui::script::loot::LootState> loot_;
};

}  // namespace quarnel_app::ui_inventory::scene_feeder
