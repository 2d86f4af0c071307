/*
 * Collects the units an item was dropped on, from the interface's queued drops and from world
 * clicks that hit the pet, and answers each "pet" with a Feed Pet cast on the item under the
 * cursor. drop_item_on_unit takes the queue, adds the click, finds the local player and hands each
 * pet drop to feed_pet. There the pet, the known spell, the pet's creator and the cursor item are
 * checked in turn, and a failed check leaves the cursor payload alone. The payload is cleared only
 * after the cast was handed to the ladder.
 */
#include "quarnel_app/interface/ui_action/drop_item.hpp"

#include <cstdint>
#include <optional>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::ui_action {

namespace qnet = ::quarnel_app::net;

namespace drop_detail {

const engine::log::Target kLog{"quarnel_app::ui_action::drop_item"};

struct Player {
    // Borrowed from the player's ObjectStore, so it holds only while that component stays in
    // place.
    const qnet::ObjectFields* fields = nullptr;
    uint64_t guid = 0;
};

std::optional<Player> local_player(engine::World& w) {
    for (auto [store, guid] : w.query<const qnet::ObjectStore&, const qnet::Guid&, engine::With<qnet::SelfPlayer>>())
        return Player{&store.fields, guid.value};
    return std::nullopt;
}

// A world click that let the cursor go on the pet, this run.
bool clicked_the_pet(engine::World& w, DropMemory& memory) {
    const auto* clicks = w.res<engine::Messages<quarnel_world::wmo_portal::pick::WorldClick>>();
    // Reading moves memory.clicks on, so a click counts in one run only, even when it turns out
    // not to be on the pet.
    if (!clicks || clicks->read(memory.clicks).empty()) return false;
    const auto* press = w.res<target::PressPick>();
    const auto* bar = w.res<ui_pet::PetBar>();
    // A pet GUID of 0 stands for no pet; without that check a hovered unit of 0 would compare
    // equal to it.
    return press && bar && bar->pet_guid != 0 && press->hovered.unit == bar->pet_guid;
}

// The item the cursor holds from a container slot, by its GUID at that position.
std::optional<uint64_t> cursor_item(quarnel_ui::script::UiScript& host, const qnet::ObjectFields& player,
                                    const qnet::Objects& objects) {
    const auto payload = host.cursor_payload();
    const auto* item = payload ? std::get_if<quarnel_ui::script::cursor::payload::Item>(&*payload) : nullptr;
    if (!item) return std::nullopt;
    // The interface counts slots from 1 and positions count from 0: slot 5 reads position 4, and
    // slot 257 gives 256, which is turned away below.
    const uint32_t slot = item->item.slot == 0 ? 0 : item->item.slot - 1;
    // A slot no position has (the interface's scripts may pick up any number) finds no item: reading
    // slot 0 in its place would feed the pet whatever sits first in that container, not the item on
    // the cursor.
    if (slot >= 256) return std::nullopt;
    return ui_items::slot_guid(player, item->item.bag, slot, objects);
}

void feed_pet(engine::World& w, quarnel_ui::script::UiScript& host, const Player& me) {
    const auto* bar = w.res<ui_pet::PetBar>();
    const auto* index = w.res<qnet::GuidIndex>();
    const auto* learned = w.res<LearnedAbilities>();
    const auto pet = bar && index && bar->pet_guid != 0 ? index->find(bar->pet_guid) : std::nullopt;
    const auto* store = pet ? w.get<qnet::ObjectStore>(*pet) : nullptr;
    if (!store || !learned || !learned->feed_pet) return;
    // Both parts are needed: a unit on the pet bar that no spell created, or that somebody else
    // created, is refused.
    if (!store->fields.unit_created_by_spell() || store->fields.unit_created_by() != me.guid) {
        engine::log::debug(kLog, "DropItemOnUnit(\"pet\") — not a pet I summoned; refused, payload kept");
        return;
    }
    // index can be dereferenced here because a store was found, and that takes a pet looked up
    // through it.
    const qnet::Objects objects(*index, w.query<const qnet::ObjectStore&>(),
                                w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
    const auto item = cursor_item(host, *me.fields, objects);
    if (!item) return;
    engine::log::debug(kLog, "DropItemOnUnit(\"pet\") — Feed Pet {} at item {}", *learned->feed_pet, *item);
    spell::cast_send::CastLadder{&w}.commit_targeted(*learned->feed_pet, std::nullopt,
                                                     spell::cast_send::BindItem{*item});
    host.clear_cursor_payload();
}

}  // namespace drop_detail

void drop_item_on_unit(engine::World& w, engine::Local<DropMemory> memory) {
    auto* host = w.non_send_mut<quarnel_ui::script::UiScript>();
    if (!host) return;
    std::vector<std::string> targets = host->take_drop_item_on_unit();
    if (drop_detail::clicked_the_pet(w, *memory)) targets.emplace_back("pet");
    if (targets.empty()) return;
    const auto me = drop_detail::local_player(w);
    // The queue and the clicks are already taken by now, so a drop made while there is no local
    // player is not retried.
    if (!me) return;
    for (const std::string& token : targets) {
        if (token != "pet") {
            engine::log::debug(drop_detail::kLog, "DropItemOnUnit({}) — only the pet leg is modelled; refused, payload kept",
                               token);
            continue;
        }
        drop_detail::feed_pet(w, *host, *me);
    }
}

}  // namespace quarnel_app::ui_action
