// The vendor window's test pieces: the vendor plug-in over a real interpreter whose fired events are
// written down, a command channel read back as the commands' debug texts, the server events the
// handlers take (delivered through the handler registry), a vendor NPC, the local player with money
// and buyback slots, sold item objects and item templates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_merchant/plugin.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_merchant::merchant_app {

namespace qnet = ::quarnel_app::net;
namespace msg = quarnel_protocol::messages;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Pairs = ui_unit::unit_app::Pairs;
using Events = std::vector<std::string>;
using Sent = std::vector<std::string>;
using quarnel_protocol::messages::items::ItemInfo;

constexpr uint64_t kMe = 0x11;
constexpr uint64_t kVendor = 0xF130'0000'0101'0001, kOtherVendor = 0xF130'0000'0202'0002;
// In hexadecimal the entries are 0x101 and 0x202, the digits seen in the vendors' GUIDs. The
// fixture does not derive one from the other: spawn_vendor() takes the entry on its own, and names
// are stored by entry.
constexpr uint32_t kVendorEntry = 257, kOtherVendorEntry = 514;
constexpr uint32_t kSword = 2000, kBread = 4540;

// Player update fields: the money, and per buyback slot its item GUID (two words), price and time.
constexpr uint16_t kMoneyField = 1176;
// Two fields per slot, low word first: slot 1 uses 626 and 627.
constexpr uint16_t buyback_guid_field(uint8_t slot) { return uint16_t(624 + 2 * slot); }
// Prices start at 1226 and times at 1238, so slots 0 to 11 fit. A slot 12 would put its price on
// 1238, the time field of slot 0.
constexpr uint16_t buyback_price_field(uint8_t slot) { return uint16_t(1226 + slot); }
constexpr uint16_t buyback_time_field(uint8_t slot) { return uint16_t(1238 + slot); }
constexpr uint16_t kNpcFlagsField = 147;

inline VendorItem row(uint32_t slot, uint32_t entry, uint32_t available = kUnlimitedStock, uint32_t price = 100,
                      uint32_t display_id = 0, uint32_t stack = 1) {
    // The order differs from the parameters: the display id comes before the stock and the price.
    // The values are plain integers, so a mix-up here would compile without complaint.
    return {slot, entry, display_id, available, price, 0, stack};
}

inline ItemInfo info(std::string name, uint32_t quality = 1) {
    ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    return i;
}

// One sold item in a buyback slot: its slot, item GUID (0: none), price and time (none: absent).
struct Sold {
    uint8_t slot = 0;
    uint64_t item = 0;
    uint32_t price = 0;
    std::optional<uint32_t> time;
};
// Leaves out zero GUIDs, zero prices and missing times, so a test can build a partly filled slot.
// For slot 0 with item 0x4000000000000102, price 5 and time 1 the result is 624 = 0x102, 625 =
// 0x40000000, 1226 = 5 and 1238 = 1.
inline Pairs buyback_pairs(const std::vector<Sold>& sold) {
    Pairs out;
    for (const Sold& s : sold) {
        if (s.item != 0) {
            out.emplace_back(buyback_guid_field(s.slot), uint32_t(s.item));
            out.emplace_back(uint16_t(buyback_guid_field(s.slot) + 1), uint32_t(s.item >> 32));
        }
        if (s.price != 0) out.emplace_back(buyback_price_field(s.slot), s.price);
        if (s.time) out.emplace_back(buyback_time_field(s.slot), *s.time);
    }
    return out;
}

// Tests change the world through the helpers, run a frame, then read the fired events, the pushed
// vendor state and the sent commands. Server events act on the game state at once, but the
// interface learns of them only when a frame runs.
struct MerchantApp : ui_unit::unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    MerchantApp() {
        // The item cache and the command writer are put in the world before the plug-in is added.
        // The error texts are set last, by a script in the interpreter that the base class
        // provides.
        w.init_resource<items::Items>();
        w.insert_resource(qnet::NetCommands{channel.first});
        app.add_plugin(UiMerchantPlugin{});
        globals();
    }
    // Only refusals whose key is defined here can show a line, and the refusal test counts on some
    // keys being absent. A text added here can therefore change what that test expects.
    void globals() {
        run("ERR_ITEM_NOT_FOUND = 'Item not found.' ERR_VENDOR_SOLD_OUT = 'That item is currently sold out.' "
            "ERR_NOT_ENOUGH_MONEY = \"You don't have enough money.\" "
            "ERR_VENDOR_HATES_YOU = \"That merchant doesn't like you.\"");
    }

    template <class T>
    void deliver(K kind, T payload) {
        // The event goes through the same handler registry as real session events, as a batch of
        // one. The payload type has to be the one the handler for that kind expects; the template
        // does not check the pair.
        std::vector<ev::SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        qnet::handlers::dispatch(w, std::move(events));
    }
    void list(uint64_t vendor, std::vector<VendorItem> rows) {
        deliver(K::VendorInventory, msg::loot::ListInventory{vendor, std::move(rows)});
    }
    void end_session() { deliver(K::Disconnected, ev::Disconnected{"gone"}); }

    // The local player with `extra` fields (money, buyback slots).
    Pairs me_pairs(const Pairs& extra) {
        auto pairs = ui_unit::unit_app::unit_pairs(kMe, true, 100, 10);
        // The extra fields are laid over the basic unit fields one at a time, so a test names only
        // what it cares about.
        for (auto [field, value] : extra) pairs = ui_unit::unit_app::with(pairs, field, value);
        return pairs;
    }
    void spawn_me(const Pairs& extra = {}) { spawn(kMe, me_pairs(extra), true); }
    // The list starts from the basic fields again and does not remember extras from an earlier
    // call; a test that wants money and buyback slots together passes both.
    void set_me(const Pairs& extra) { set(kMe, me_pairs(extra)); }
    // Field 3 carries the entry, through which the vendor's name is found, and field 147 the NPC
    // flags that decide whether it can repair.
    Pairs vendor_pairs(uint64_t vendor, uint32_t entry, uint32_t flags) {
        return ui_unit::unit_app::with(
            ui_unit::unit_app::with(ui_unit::unit_app::unit_pairs(vendor, false, 100, 30), 3, entry), kNpcFlagsField,
            flags);
    }
    void spawn_vendor(uint64_t vendor, uint32_t entry = kVendorEntry, uint32_t flags = 0x80) {
        spawn(vendor, vendor_pairs(vendor, entry, flags));
    }
    // An item object of that entry and stack count (field 14; none: absent).
    void spawn_item(uint64_t guid, uint32_t entry, std::optional<uint32_t> stack) {
        // The GUID is split into fields 0 and 1, low word first, in the same way as in the buyback
        // slots that refer to it.
        Pairs pairs = {{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x3}, {3, entry}};
        if (stack) pairs.emplace_back(14, *stack);
        spawn(guid, pairs);
    }
    // The answer is optional so that a test can also record a reply that brought no item.
    void learn(uint32_t entry, std::optional<ItemInfo> answer) {
        w.res_mut<items::Items>()->insert_template(entry, std::move(answer));
    }
    // Names belong to the creature entry, not to one NPC, and may be stored before or after the
    // vendor is spawned.
    void name_creature(uint32_t entry, std::string name) {
        names::CreatureRecord r;
        r.name = std::move(name);
        w.res_mut<names::NameCache>()->insert_creature(entry, r);
    }

    MerchantOpen& merchant() { return *w.res_mut<MerchantOpen>(); }
    MerchantErrors& errors() { return *w.res_mut<MerchantErrors>(); }
    // What the feed last pushed to the interface, as opposed to merchant(), which is the game's
    // own state; the two can differ until a frame has run. It needs an installed interpreter.
    const std::optional<quarnel_ui::script::merchant::MerchantState>& shown() {
        return vm().model_mut()->cursor_world->merchant;
    }
    // Takes the commands off the channel, so calling it and ignoring the result clears what
    // earlier steps sent.
    Sent sent() {
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // Runs a frame on every call, so two calls in a row test two frames, and an empty second
    // result shows that nothing is fired twice. Events outside this list are filtered out and
    // cannot fail a test.
    Events vendor_events() {
        return ui_unit::unit_app::only(frame(), {"MERCHANT_SHOW", "MERCHANT_UPDATE", "MERCHANT_CLOSED", "PLAYER_MONEY",
                                                 "UI_ERROR_MESSAGE", "UI_INFO_MESSAGE"});
    }
};

}  // namespace quarnel_app::ui_merchant::merchant_app
