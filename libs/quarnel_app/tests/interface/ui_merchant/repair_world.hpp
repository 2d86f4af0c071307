// The vendor's repair and request tests' world: a real interpreter (its events tapped), the player
// with money, worn and carried items, a vendor whose standing, honour flag and repair flag a test
// sets, small repair tables, and the command channel read back as the commands' debug texts.
//
// The tables price item level 10: a weapon of subclass 1 costs 10 a lost point at quality 2
// (factor 1.0); armour of subclass 4 costs 20 a point at quality 3 (factor 2.0), so 40 a point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_formats/durability.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_merchant::repair_world {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::items::ItemInfo;
using ui_unit::unit_app::Pairs;

constexpr uint64_t kMe = 0x10;
constexpr uint64_t kVendor = 0xF130000000000100ull;
constexpr uint64_t kSword = 0x4000000000000001ull, kVest = 0x4000000000000002ull, kSpare = 0x4000000000000003ull;
constexpr uint32_t kSwordEntry = 2000, kVestEntry = 3000;
constexpr uint32_t kVendorTemplate = 50, kVendorFaction = 70;
constexpr uint32_t kPvpFlag = 0x1000, kRepairerNpc = 0x4000;

// Player fields.
constexpr uint16_t kInventory = 486, kPack = 532, kBank = 564, kBankBags = 612;
constexpr uint16_t kMoney = 1176, kHonourBytes = 195;
// Item and container fields.
constexpr uint16_t kEntry = 3, kDurability = 46, kMaxDurability = 47, kSlotCount = 48, kBagSlots = 50;

inline void put_guid(Pairs& pairs, uint16_t field, uint64_t guid) {
    pairs.emplace_back(field, uint32_t(guid));
    pairs.emplace_back(uint16_t(field + 1), uint32_t(guid >> 32));
}

inline Pairs player(uint32_t money, uint8_t honour_rank = 0) {
    Pairs p{{0, uint32_t(kMe)}, {1, 0}, {2, 0x19}, {kMoney, money}};
    if (honour_rank) p.emplace_back(kHonourBytes, uint32_t(honour_rank) << 24);
    return p;
}

inline Pairs vendor(uint32_t unit_flags, uint32_t npc_flags) {
    return {{0, uint32_t(kVendor)},      {1, uint32_t(kVendor >> 32)}, {2, 0x09}, {35, kVendorTemplate},
            {46, unit_flags},            {147, npc_flags}};
}

// An item or bag object: a durability of none leaves the field unsent.
inline Pairs item(uint64_t guid, uint32_t entry, std::optional<uint32_t> durability, uint32_t max_durability) {
    Pairs p{{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x03}, {kEntry, entry}, {kMaxDurability, max_durability}};
    if (durability) p.emplace_back(kDurability, *durability);
    return p;
}

inline ItemInfo item_template(std::string name, uint32_t item_class, uint32_t subclass, uint32_t quality) {
    ItemInfo info;
    info.name = std::move(name);
    info.class_ = item_class;
    info.subclass = subclass;
    info.quality = quality;
    info.item_level = 10;
    return info;
}
inline ItemInfo sword() { return item_template("Sword", 2, 1, 2); }
inline ItemInfo vest() { return item_template("Vest", 4, 4, 3); }

inline RepairTables repair_tables() {
    using quarnel_fixtures::RecordBuilder;
    RecordBuilder costs(30);
    costs.row({{0, RecordBuilder::u(10)}, {2, RecordBuilder::u(10)}, {26, RecordBuilder::u(20)}});
    RecordBuilder qualities(2);
    qualities.row({{0, RecordBuilder::u(5)}, {1, RecordBuilder::f(1.0f)}});
    qualities.row({{0, RecordBuilder::u(7)}, {1, RecordBuilder::f(2.0f)}});
    return {quarnel_formats::durability::DurabilityTables::from_tables(costs.build(), qualities.build())};
}

// The vendor's faction template counts standings on reputation 0, which the player's standing sets.
inline target::relations::Factions factions() {
    quarnel_formats::factions::FactionTemplate vendor_template;
    vendor_template.faction = kVendorFaction;
    auto catalog = quarnel_formats::factions::FactionCatalog::from_rows({{kVendorTemplate, vendor_template}}, {});
    quarnel_formats::factions::FactionInfo faction;
    faction.reputation_index = 0;
    catalog.factions[kVendorFaction] = faction;
    return {std::move(catalog)};
}

struct RepairWorld : ui_unit::unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    explicit RepairWorld(bool with_tables = true) {
        w.init_resource<items::Items>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<MerchantOpen>();
        w.insert_resource(factions());
        if (with_tables) w.insert_resource(repair_tables());
        run("ERR_NOT_ENOUGH_MONEY = \"You don't have enough money.\"");
    }

    engine::Entity me(const Pairs& pairs) { return spawn(kMe, pairs, true); }
    void standing(int32_t value) { w.res_mut<qnet::Reputations>()->entries = {{0x01, value}}; }
    void learn(uint32_t entry, ItemInfo info) { w.res_mut<items::Items>()->insert_template(entry, std::move(info)); }
    void put(const Pairs& pairs, bool container = false) {
        const uint64_t guid = uint64_t(pairs[0].second) | uint64_t(pairs[1].second) << 32;
        items::spawn_item(w, *w.res_mut<qnet::GuidIndex>(), guid,
                          qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)}, container);
    }
    void open(std::vector<VendorItem> rows = {}) { w.res_mut<MerchantOpen>()->open(kVendor, std::move(rows)); }

    // The commands sent since the last call, as their debug texts.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second)) out.push_back(c.debug());
        return out;
    }
};

}  // namespace quarnel_app::ui_merchant::repair_world
