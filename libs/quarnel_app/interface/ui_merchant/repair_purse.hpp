// What a repair costs at the open vendor, and the local check that the player can pay for it. The
// vendor takes a discount off every repair: a tenth for a player it honours, and at a vendor of the
// honour system a twentieth more for honour rank 6 and another for rank 8. One item's price comes
// from the served game's durability tables and the item's template. Until the tables are read, or
// while the item, its template or the vendor is not known here, a repair costs nothing, so the purse
// lets it through and the server decides; the only refusal is a purse that holds less than the cost.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/rule_inputs.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_merchant/rows.hpp"

namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_merchant {

using quarnel_formats::durability::DurabilityTables;
// The repair-cost tables, inserted at start-up when they could be read.
using RepairTables = ::quarnel_app::entities::RepairTables;

// The discount off a repair at the vendor with those fields (none: no vendor, or its object is not
// known), held as a double of the single-precision fractions the served game adds up.
[[nodiscard]] double repair_discount(const ObjectFields* vendor, const ObjectFields& player,
                                     const target::relations::Factions* factions,
                                     const ::quarnel_app::net::Reputations& reputations);

// The price in copper of repairing the item with that discount: 0 for an item that is not known, not
// worn, or whose template is not cached yet (it is asked for once, naming the item).
[[nodiscard]] uint32_t item_repair_cost(uint64_t item, const ::quarnel_app::net::Objects& objects,
                                        const items::Items& items, const DurabilityTables& tables,
                                        ::quarnel_app::net::NetCommands* commands, double discount);

// What one repair price reads; every part may be missing, and a missing part makes the price 0.
struct RepairPricing {
    const ::quarnel_app::net::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    const DurabilityTables* tables = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;

    [[nodiscard]] uint32_t cost(uint64_t item, double discount) const;
};

// Whether a purse of `money` falls short of `cost`; a refusal is logged.
[[nodiscard]] bool purse_short(uint64_t cost, uint32_t money);

// The repair purse: what a repair check reads of the world, taken as one system parameter.
struct RepairPurse {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands;
    engine::Option<engine::Res<RepairTables>> tables;
    OtherStores npcs;
    target::ReactionInputs reaction;
    ui_action::MessageSink sink;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self), decltype(items), decltype(commands),
                                  decltype(tables), OtherStores, target::ReactionInputs, ui_action::MessageSink>;

    // The object reads by GUID; none without the GUID index.
    [[nodiscard]] std::optional<::quarnel_app::net::Objects> objects() const;
    // The pricing over those objects (which must outlive it).
    [[nodiscard]] RepairPricing pricing(const std::optional<::quarnel_app::net::Objects>& objects);
    // The discount at the open vendor (0 without one or while its object is not known).
    [[nodiscard]] double discount(std::optional<uint64_t> vendor, const ObjectFields& player) const;

    // Whether a purse of `money` falls short of `cost`; a refusal is logged and shows the interface's
    // not-enough-money line.
    bool refuse_short(quarnel_ui::script::UiScript& host, uint64_t cost, uint32_t money);
    // True when the repair of `items` at `vendor` must not be sent, after the refusal was shown.
    bool refuses(quarnel_ui::script::UiScript& host, std::optional<uint64_t> vendor, const ObjectFields& player,
                 std::span<const uint64_t> items);
};

// What an exclusive system reads for repair prices, from the world's resources as they are at the
// moment it is made: the objects, the vendor's fields and the discount there.
class WorldRepairs {
public:
    WorldRepairs(engine::World& world, std::optional<uint64_t> vendor, const ObjectFields& player);
    WorldRepairs(const WorldRepairs&) = delete;
    WorldRepairs& operator=(const WorldRepairs&) = delete;

    [[nodiscard]] const std::optional<::quarnel_app::net::Objects>& objects() const { return objects_; }
    // The open vendor's fields; none without a vendor or while its object is not known.
    [[nodiscard]] const ObjectFields* vendor() const { return vendor_; }
    [[nodiscard]] double discount() const { return discount_; }
    [[nodiscard]] RepairPricing pricing() const;

private:
    std::optional<::quarnel_app::net::Objects> objects_;
    const items::Items* items_ = nullptr;
    const DurabilityTables* tables_ = nullptr;
    ::quarnel_app::net::NetCommands* commands_ = nullptr;
    const ObjectFields* vendor_ = nullptr;
    double discount_ = 0.0;
};

// The same check for an exclusive system, from the world's resources; `host` may be null (no line is
// shown then).
bool purse_refuses(engine::World& world, quarnel_ui::script::UiScript* host, std::optional<uint64_t> vendor,
                   const ObjectFields& player, std::span<const uint64_t> items);

}  // namespace quarnel_app::ui_merchant
