// The loot window's test pieces: loot items and item templates, a command channel read back as the
// commands' debug texts, and the loot plug-in over a real interpreter whose fired events are written
// down, with the resources the feed and the drain read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/recording.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/game/ui_loot/move_start.hpp"
#include "quarnel_app/interface/ui_loot/plugin.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_loot::loot_app {

using quarnel_protocol::messages::items::ItemInfo;
using quarnel_protocol::messages::loot::LootItem;
namespace qnet = ::quarnel_app::net;

constexpr uint64_t kBoar = 0xF130'0000'0101'0001, kChest = 0xF110'0000'0202'0002, kPouch = 0x4000'0000'0000'0033;
// Some expected texts in the tests write these numbers out, such as 2589 in an item query and 2000
// in a link, so a new value has to be changed there as well.
constexpr uint32_t kSword = 2000, kCloth = 2589, kRing = 4000, kGem = 818;

// The display id is derived from the slot, which lets a pickup sound be traced to its item: slot 2
// gives 102. The default slot type 0 is one that auto-loot may take.
inline LootItem item(uint8_t slot, uint32_t entry, uint32_t count = 1, uint8_t slot_type = 0,
                     uint32_t random_property = 0) {
    LootItem i;
    i.slot = slot;
    i.entry = entry;
    i.count = count;
    i.display_id = 100 + slot;
    i.random_property = random_property;
    i.slot_type = slot_type;
    return i;
}

// With the default bonding of 0 the item does not bind; the tests pass 1 for an item that binds on
// pickup.
inline ItemInfo info(std::string name, uint32_t quality, uint32_t bonding = 0) {
    ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    i.bonding = bonding;
    return i;
}

// Holds both ends of one channel, so what the code under test sends can be read back here. The
// channel must stay declared before net, which is built from its sender.
struct Commands {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands net{channel.first};
    // Empties the channel without blocking. A second call returns just the commands sent since the
    // first, which the tests use to show that nothing is repeated.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

// The loot plug-in over a real interpreter, the unit feeds' resources and the replicated objects.
struct LootApp : ui_unit::unit_app::UnitApp {
    Commands commands;
    app_test::Recording<sound::ui::LootPickupSound> sounds;
    app_test::Recording<target::DeselectGuid> deselects;

    // The resources are in place before the plug-in is added. The command resource shares the
    // sender of the commands member, so whatever the plug-in's systems send shows up in
    // commands.sent(). The button made last is the one pick() clicks.
    LootApp() {
        w.init_resource<items::Items>();
        w.insert_resource(qnet::NetCommands{commands.channel.first});
        add_message_once<sound::ui::LootPickupSound>();
        add_message_once<target::DeselectGuid>();
        app.add_plugin(UiLootPlugin{});
        run("local _ = CreateFrame('LootButton', 'LootPick')");
    }
    template <class M>
    void add_message_once() {
        // The base fixture or a plug-in may have registered the message already; this check keeps
        // it from being registered twice.
        if (!w.has_resource<engine::Messages<M>>()) w.add_message<M>();
    }

    // A replicated object of that kind in view.
    engine::Entity spawn_object(uint64_t guid, qnet::EntityKind kind, const ui_unit::unit_app::Pairs& pairs) {
        const engine::Entity e = spawn(guid, pairs);
        qnet::NetEntity body;
        body.kind = kind;
        w.insert(e, body);
        return e;
    }
    engine::Entity spawn_creature(uint64_t guid, uint32_t health) {
        return spawn_object(guid, qnet::EntityKind::Unit, ui_unit::unit_app::unit_pairs(guid, false, health, 10));
    }

    LootState& loot() { return *w.res_mut<LootState>(); }
    // Opens the window directly in the state, without a server response. It sets the latch too,
    // since a window opened by a response keeps its latch on the looted object.
    void open(uint64_t guid, uint8_t type, uint32_t money, std::vector<LootItem> items) {
        loot().open(guid, type, money, std::move(items));
        w.res_mut<LootLatch>()->guid = guid;
    }
    // An empty answer stands for a server that does not know the item, which is different from no
    // answer at all.
    void learn(uint32_t entry, std::optional<ItemInfo> answer) {
        w.res_mut<items::Items>()->insert_template(entry, std::move(answer));
    }
    // Refers to the interpreter's own copy of the window, which is empty while nothing is pushed.
    // It changes with the next frame, so read it again after each one.
    const auto& shown() { return vm().model_mut()->loot; }

    // A plain left click on a loot button showing `row`.
    void pick(uint32_t row) {
        run("LootPick:SetSlot(" + std::to_string(row) + ")");
        // The model is held just inside this lambda, so it is let go before the click runs.
        const auto id = [&] {
            auto m = vm().model_mut();
            return m->frame_id(*m->arena.lookup("LootPick"));
        }();
        quarnel_ui::script::button::click_button(vm().lua(), id, "LeftButton", false, false);
    }

    // Sounds are told by display id, which is 100 + slot for items made with item().
    std::vector<uint32_t> sounds_played() {
        std::vector<uint32_t> out;
        for (const auto& s : sounds.take(w)) out.push_back(s.display_id);
        return out;
    }
    std::vector<uint64_t> deselected() {
        std::vector<uint64_t> out;
        for (const auto& d : deselects.take(w)) out.push_back(d.guid);
        return out;
    }
};

}  // namespace quarnel_app::ui_loot::loot_app
