// A small world of carried items with a stand-in script host for the item drains' tests: the
// commands the drains send in one timeline with the interface events they fire, the requests the
// interface queued, and the positions the items sit in.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/container/state.hpp"

namespace quarnel_app::ui_items::item_world {

namespace qnet = quarnel_app::net;
namespace ops = quarnel_app::pending_item_ops;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::container::ContainerWrap;
using drain::BagAutoStore;
using drain::ContainerMove;

// Every item GUID below has a nonzero upper half, so a field write or read that loses the upper 32
// bits yields a different GUID and does not pass unnoticed.
constexpr uint64_t kMe = 0x10, kVendor = 0xF130000000000100ull, kBanker = 0xF130000000000200ull;
constexpr uint64_t kBag = 0x4000000000000001ull;
constexpr uint64_t kSword = 0x4000000000000011ull, kShirt = 0x4000000000000012ull, kArrows = 0x4000000000000013ull;
constexpr uint64_t kStack = 0x4000000000000014ull, kPotion = 0x4000000000000015ull;
constexpr uint32_t kSwordEntry = 2488, kShirtEntry = 45, kArrowEntry = 2512, kStackEntry = 2589, kPotionEntry = 118;
constexpr uint32_t kHeal = 2050;

// Every command sent and every event fired, in the order they happened.
struct Timeline {
    // The first half is the sender, which ItemWorld hands to the world as NetCommands; the second
    // half stays here as the only receiver. Sent commands wait in the channel until flush turns
    // them into lines.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    std::vector<std::string> lines;
    // Empties the channel without blocking: try_recv gives nothing once no command is left. A
    // command has no time of its own, so its place in lines is decided by when this runs. Whatever
    // adds a line of another kind must therefore call it first.
    void flush() {
        while (auto c = channel.second.try_recv()) lines.push_back(c->debug());
    }
    // The flush picks up commands sent after the last event, which are still in the channel. The
    // exchange leaves lines empty, so a second call returns only what happened since the first.
    std::vector<std::string> take() {
        flush();
        return std::exchange(lines, {});
    }
};

struct Host : quarnel_app_test::QuietScriptHost {
    // Not owned. ItemWorld points it at its own timeline; it must be set before the first event or
    // sound, since the recorders use it without a null test.
    Timeline* timeline = nullptr;
    // The queues from here to bind_confirms stand for what the interface asked for. A test fills
    // them by hand and a drain empties them through the matching take override, so each request is
    // handed out once.
    std::vector<ContainerMove> moves;
    std::vector<ContainerWrap> wraps;
    std::vector<std::pair<int64_t, uint32_t>> autoequips;
    std::vector<BagAutoStore> autostores;
    std::vector<std::pair<int64_t, uint32_t>> repairs;
    std::vector<uint32_t> worn_repairs;
    std::vector<quarnel_ui::script::cursor::ItemDestroy> destroys;
    std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> equip_answers;
    uint32_t bind_confirms = 0;
    // Holds the exceptions only: an entry that is not in the set counts as usable, so a test names
    // just the items it wants refused.
    std::set<uint32_t> unusable;
    // Keeps the last position armed and is empty until the first. A later arming overwrites it,
    // and nothing in this host clears it.
    std::optional<std::pair<int64_t, uint32_t>> gift_wrap;

    // Flushing first keeps the true order: a command sent before this event is still in the
    // channel, and without the flush it would be listed after the event.
    void fire_event(std::string_view name) override {
        timeline->flush();
        timeline->lines.emplace_back(name);
    }
    // Writes the name followed by the integer arguments, parted by spaces. Arguments of another
    // type are left out without a trace: integer 3, a string, then integer 5 after the name X give
    // "X 3 5".
    void fire_event_with(std::string_view name, std::vector<UiEventArg> args) override {
        timeline->flush();
        std::string line(name);
        for (const auto& a : args)
            if (const auto* n = std::get_if<int64_t>(&a)) line += " " + std::to_string(*n);
        timeline->lines.push_back(line);
    }
    void arm_gift_wrap(int64_t container, uint32_t slot) override { gift_wrap = {container, slot}; }
    std::vector<ContainerMove> take_container_moves() override { return std::exchange(moves, {}); }
    std::vector<ContainerWrap> take_container_wraps() override { return std::exchange(wraps, {}); }
    std::vector<std::pair<int64_t, uint32_t>> take_container_autoequips() override {
        return std::exchange(autoequips, {});
    }
    std::vector<BagAutoStore> take_bag_autostores() override { return std::exchange(autostores, {}); }
    std::vector<std::pair<int64_t, uint32_t>> take_container_repairs() override { return std::exchange(repairs, {}); }
    std::vector<uint32_t> take_inventory_repairs() override { return std::exchange(worn_repairs, {}); }
    std::vector<quarnel_ui::script::cursor::ItemDestroy> take_container_destroys() override {
        return std::exchange(destroys, {});
    }
    std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> take_pending_equip_answers() override {
        return std::exchange(equip_answers, {});
    }
    // This request is a count and not a list, so taking it means returning the number and setting
    // it back to 0.
    uint32_t take_use_bind_confirms() override { return std::exchange(bind_confirms, 0); }
    // A queued sound kit takes its place in the timeline.
    void queue_sound_kit(std::string name) override {
        // As with events, commands sent before the sound must be written down before it, or the
        // order of the two would be lost.
        timeline->flush();
        timeline->lines.push_back("sound " + name);
    }
    bool item_usable(uint32_t entry) override { return !unusable.contains(entry); }
};

inline quarnel_app::items::ItemInfo templ(uint32_t inventory_type, uint32_t bonding = 0, uint32_t flags = 0) {
    quarnel_app::items::ItemInfo info;
    info.name = "item";
    info.inventory_type = inventory_type;
    info.bonding = bonding;
    info.flags = flags;
    // The display id follows from the inventory type, so templates of different types differ in it
    // too: type 13 gives 7013. Two templates of the same type share it.
    info.display_info_id = 7000 + inventory_type;
    return info;
}
// The use spell the potion and the trinket cast, known to the spell table.
inline quarnel_formats::spells::SpellDisplay heal_spell() {
    quarnel_formats::spells::SpellDisplay heal;
    heal.id = kHeal;
    return heal;
}

// Writes the same spell id to the template's spell list and to its separate use spell, so code
// that reads either one finds the same spell. Any list the template already had is replaced.
inline void give_use_spell(quarnel_app::items::ItemInfo& info, uint32_t spell) {
    info.spells = {{0, spell, 0, -1, 0, 0}};
    info.use_spell = quarnel_protocol::messages::items::ItemUseSpell{spell, 0, 0, 0};
}

// The player with a bag in bag slot 1 (bag 1, 16 slots), the cast ladder's resources, and the
// stand-in host installed as the world's script host.
struct ItemWorld {
    // The host keeps a raw pointer to the timeline member and the world holds the sender, so an
    // ItemWorld has to stay where it was built; a copy's host would still write to the first
    // object's timeline.
    engine::World w;
    Timeline timeline;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    engine::Entity player;

    ItemWorld() {
        // Set before anything else, so the host can record from the moment it is installed in the
        // world.
        host->timeline = &timeline;
        w.add_message<quarnel_app::creature_anim::SheathRequest>();
        w.add_message<quarnel_app::player::StandStateRequest>();
        w.add_message<quarnel_app::sound::ui::AutoEquipSound>();
        // The world gets a sender of the timeline's own channel, which is how commands and events
        // end up in one list. Commands sent any other way would not show there.
        w.insert_resource(qnet::NetCommands{timeline.channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<quarnel_app::items::Items>();
        w.init_resource<ops::PendingItemOps>();
        w.init_resource<quarnel_app::ui_action::UiErrorKeys>();
        w.init_resource<quarnel_app::ui_action::CastErrors>();
        w.init_resource<quarnel_app::spell::inflight::PendingCast>();
        w.init_resource<quarnel_app::spell::inflight::QueuedMeleeSpell>();
        w.init_resource<quarnel_app::spell::inflight::AutoRepeatActive>();
        w.init_resource<quarnel_app::spell::targeting::SpellTargeting>();
        w.init_resource<quarnel_app::spell::cooldowns::Cooldowns>();
        w.insert_non_send_resource(ui_script::InstalledHost(host, 1));
        // Unlike the items, the player is spawned directly, since spawn would give the object an
        // item's leading fields. The index entry therefore has to be added by hand on the next
        // line.
        player = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{},
                         qnet::ObjectStore{ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {23, 100}, {28, 100}})});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
        // Spawned before any item is placed, because put looks the bag up in the index. The entry
        // is 0, and no template is registered for the bag.
        spawn(kBag, 0, {{48, 16}});
        // The bag goes to zero-based inventory slot 19, fields 524 and 525, which is the place put
        // would reach with container -100 and slot 20.
        inventory_field(486 + 2 * 19, kBag);
    }

    // Looks the component up on every call, so no caller holds a reference to the fields across a
    // spawn or another change to the world.
    ObjectFields& me() { return w.get_mut<qnet::ObjectStore>(player)->fields; }
    // A GUID takes two neighbouring 32-bit fields, lower half first. For kSword in field 532,
    // field 532 gets 0x11 and field 533 gets 0x40000000. A GUID of 0 writes zero to both, which
    // empties the slot.
    void inventory_field(uint16_t field, uint64_t guid) {
        me().insert(field, uint32_t(guid));
        me().insert(uint16_t(field + 1), uint32_t(guid >> 32));
    }
    // Makes an object the drains can find by GUID, but puts it in no slot. The type and entry
    // fields go in front of the extra ones. Spawning a GUID again leaves the earlier entity alive
    // and points the index at the new one.
    engine::Entity spawn(uint64_t guid, uint32_t entry, std::vector<std::pair<uint16_t, uint32_t>> extra = {}) {
        extra.insert(extra.begin(), {{2, 0x3}, {3, entry}});
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{ObjectFields::from_pairs(extra)});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // An item at an interface position: the backpack (0), the bank (-1), bag 1 or the player's
    // inventory slots (-100); 1-based slots.
    void put(int64_t container, uint32_t slot, uint64_t guid, uint32_t entry, quarnel_app::items::ItemInfo info,
             std::vector<std::pair<uint16_t, uint32_t>> extra = {}) {
        // The object and its template come first and the slot last, so that a filled slot names an
        // object that exists and an entry that is known.
        spawn(guid, entry, std::move(extra));
        w.res_mut<quarnel_app::items::Items>()->insert_template(entry, std::move(info));
        // Interface slots count from 1 and fields from 0. Slot 0 must not be passed: the
        // subtraction would wrap to 65535 and the write would land on an unrelated field.
        const uint16_t s = uint16_t(slot - 1);
        // Each slot is two fields wide, so backpack slot 3 becomes s = 2 and fields 536 and 537.
        // In the same way worn slot 16 becomes s = 15 and starts at field 516.
        if (container == 0) inventory_field(uint16_t(532 + 2 * s), guid);
        else if (container == -1) inventory_field(uint16_t(564 + 2 * s), guid);
        else if (container == -100) inventory_field(uint16_t(486 + 2 * s), guid);
        else {
            // Every other container number ends up in the one bag, so 1 is the number to use. The
            // lookup throws if the bag is missing from the index; the constructor puts it there.
            auto& bag = w.get_mut<qnet::ObjectStore>(w.res<qnet::GuidIndex>()->map.at(kBag))->fields;
            // The bag's slots start at field 50: slot 1 fills 50 and 51, slot 2 fills 52 and 53.
            // These fields belong to the bag's own object, which is why inventory_field, which
            // writes to the player, cannot be used.
            bag.insert(uint16_t(50 + 2 * s), uint32_t(guid));
            bag.insert(uint16_t(51 + 2 * s), uint32_t(guid >> 32));
        }
    }
    // Builds the whole spell table from the given rows, keyed by each row's id, so a test lists
    // all the spells it needs in a single call.
    void spells(std::initializer_list<quarnel_formats::spells::SpellDisplay> rows) {
        quarnel_formats::spells::Displays d;
        for (const auto& r : rows) d.insert(r.id, r);
        w.insert_resource(
            quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    }
    // Flattens the pending operations into one list, in the order of the operations and then of
    // the positions inside each. Which positions belong together is lost; a test that cares has to
    // read ops itself.
    std::vector<ops::PendingItemEntry> locks() const {
        std::vector<ops::PendingItemEntry> out;
        for (const auto& op : w.res<ops::PendingItemOps>()->ops) out.insert(out.end(), op.begin(), op.end());
        return out;
    }
    // A right-click as the script call dispatch serves UseContainerItem and UseInventoryItem.
    void use(int64_t container, uint32_t slot) {
        // Goes straight to the handler without filling a queue, so the effects are in the timeline
        // as soon as the call returns.
        drain::ScriptItemUse{&w}.use_container_item(*host, container, slot);
    }
    void use_worn(uint32_t slot) { drain::ScriptItemUse{&w}.use_inventory_item(*host, slot); }
};

}  // namespace quarnel_app::ui_items::item_world
