/*
 * Carries the interface's item actions to the server as client commands: moves, splits, wraps,
 * equips, repairs, destroys, bind answers and clicks on items. The drain systems take their
 * requests from the script host, return early when nothing waits, and otherwise work through an
 * ItemSends gathered from the world. A move or equip that would bind an item is handed to the bind
 * gate and comes back through drain_bind_confirm_answers, marked as confirmed. Moves, destroys and
 * opened containers also lock their positions in PendingItemOps until an answer comes. The
 * ScriptItemUse methods handle a click directly and pick one action for it.
 */
#include "quarnel_app/interface/ui_items/drain.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/sound/ui.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/interface/ui_items/item_use.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/interface/ui_items/world_edit.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_app/interface/ui_merchant/repair_purse.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/container/state.hpp"

namespace quarnel_app::ui_items::drain {

namespace qnet = ::quarnel_app::net;

namespace drain_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_items::drain"};
using CK = qnet::ClientCommandKind;
using pending_item_ops::PendingItemEntry;

constexpr uint32_t kBindOnEquip = 2;
constexpr uint32_t kInvTypeAmmo = 24;
// Bits of the template's flags, shared by all items of an entry. kWrapped below is a bit of the
// single object's own flags, so the two sets must not be tested against each other's value.
constexpr uint32_t kOpenable = 0x4, kGiftWrapper = 0x200, kCharter = 0x2000;
constexpr uint32_t kWrapped = 0x8;
// Goes into the slot field of a split whose target names only a bag.
constexpr uint8_t kAnyFreeSlot = 255;
// The interface numbers the worn slots 1 to 19; on the wire they are 0 to 18.
constexpr uint32_t kInventorySlots = 19;

// True when the command went out; without the channel, or with it closed, nothing did.
bool send(const ItemSends& s, qnet::ClientCommand command) {
    return s.commands && s.commands->send(std::move(command));
}

// The wire count is one byte. Without the cap a count of 300 would wrap to 44; with it, 255 goes
// out.
uint8_t capped(uint32_t count) { return uint8_t(std::min<uint32_t>(count, 255)); }

// The interface's 1-based slot as the zero-based one, never below 0.
uint32_t zero_based(uint32_t slot) { return slot == 0 ? 0 : slot - 1; }

// Equipment and bag slots, and the bank bag slots: where an item lands equipped.
bool in_equip_area(WirePos p) {
    // The first range is inclusive and starts at slot 0, so it covers the worn slots as well as
    // the bag slots; the bank bag range excludes its end. Positions inside a bag never count,
    // whatever their slot number.
    constexpr uint8_t kLastBagSlot = kFirstBagSlot + kBagSlots - 1;
    return p.bag == kPlayerBag &&
           (p.slot <= kLastBagSlot || (p.slot >= kBankBagFirst && p.slot < kBankBagFirst + kBankBagSlots));
}

// Uses the interface's numbers, not the wire's: a split of two reads "0/3→1/5 × 2", a whole move
// "0/3→1/5".
std::string move_text(const ContainerMove& m) {
    std::string text = fmt::format("{}/{}→{}/{}", m.src_bag, m.src_slot, m.dst_bag, m.dst_slot);
    if (m.count) text += fmt::format(" × {}", *m.count);
    return text;
}

std::string autostore_text(const BagAutoStore& a) {
    std::string text = fmt::format("{}/{} → bag {}", a.src_bag, a.src_slot, a.dst_bag);
    if (a.count) text += fmt::format(" × {}", *a.count);
    return text;
}

// Takes the interface's 1-based slot, so slot 3 is looked up as 2. Without the player's fields or
// the object view the answer is none, as for a position where nothing is found.
std::optional<uint64_t> guid_at(const ItemSends& s, int64_t container, uint32_t slot) {
    if (!s.player || !s.objects) return std::nullopt;
    return slot_guid(*s.player, container, zero_based(slot), *s.objects);
}

// What a position holds for its lock: GUID and stack, both 0 for an empty position.
PendingItemEntry lock_entry(const ItemSends& s, int64_t container, uint32_t slot) {
    // Without the object view the entry reads as empty too. Callers tell an empty position by its
    // GUID of 0, as destroy does.
    std::optional<GuidCount> held;
    if (s.objects) held = slot_guid_count(s.player, container, slot, *s.objects);
    const GuidCount g = held.value_or(GuidCount{});
    return {container, slot, g.guid, g.count};
}

// The item's entry and template, asked for once when the cache lacks it.
struct Known {
    // Borrowed from the object view, and null when the object is not known; `info` is set only
    // when `object` is.
    const qnet::ObjectStore* object = nullptr;
    uint32_t entry = 0;
    const items::ItemInfo* info = nullptr;
};
Known known_item(const ItemSends& s, uint64_t guid) {
    Known k;
    k.object = s.objects ? s.objects->object(guid) : nullptr;
    if (!k.object) return k;
    // An object without an entry gets 0, which names no item, so no template is asked for.
    k.entry = k.object->fields.object_entry().value_or(0);
    if (k.entry != 0 && s.items) k.info = s.items->template_of(k.entry, guid, s.commands);
    return k;
}

// Equipping the item would bind it: it is known, not bound, binds on equip, and the player can
// use it (an item the player cannot wear is refused by the server without binding).
bool equip_binds(const ItemSends& s, uint64_t guid) {
    // An item whose template has not arrived counts as not binding, so its equip goes out without
    // a question. The null checks come first because the later tests read through both pointers.
    const Known k = known_item(s, guid);
    if (!k.object || !k.info || items::already_bound(k.object->fields, s.enchants)) return false;
    return k.info->bonding == kBindOnEquip && s.host.item_usable(k.entry);
}

// The paper is named first in the command and the item to wrap second. Both positions must
// translate, or nothing is sent.
void send_wrap(ItemSends& s, const quarnel_ui::script::container::ContainerWrap& wrap) {
    const auto paper = wire_pos(wrap.wrap_bag, wrap.wrap_slot);
    const auto item = wire_pos(wrap.target_bag, wrap.target_slot);
    if (!paper || !item) {
        engine::log::debug(kLog, "ui_items: WrapItem({}/{} → {}/{}) out of range — ignored", wrap.wrap_bag,
                           wrap.wrap_slot, wrap.target_bag, wrap.target_slot);
        return;
    }
    engine::log::debug(kLog, "ui_items: wrap {}/{} with the paper at {}/{} (wire {}/{} → {}/{})", wrap.target_bag,
                       wrap.target_slot, wrap.wrap_bag, wrap.wrap_slot, paper->bag, paper->slot, item->bag, item->slot);
    send(s, qnet::ClientCommand::make<CK::WrapItem>(paper->bag, paper->slot, item->bag, item->slot));
}

void send_autostore(ItemSends& s, const BagAutoStore& a) {
    const auto src = wire_pos(a.src_bag, a.src_slot);
    const auto dst = wire_bag(a.dst_bag);
    if (!src || !dst) {
        engine::log::debug(kLog, "ui_items: bag autostore {} out of range — ignored", autostore_text(a));
        return;
    }
    // This tests whether a count was given, not whether it is above 0. With a count the request
    // becomes a split into the bag with kAnyFreeSlot as its slot; without one the whole stack goes
    // by the auto-store command, which names no slot at all.
    if (a.count) {
        engine::log::debug(kLog, "ui_items: autostore split lua {}/{} → bag {} × {} (wire {}/{} → {})", a.src_bag,
                           a.src_slot, a.dst_bag, *a.count, src->bag, src->slot, *dst);
        send(s, qnet::ClientCommand::make<CK::SplitItem>(src->bag, src->slot, *dst, kAnyFreeSlot, capped(*a.count)));
        return;
    }
    engine::log::debug(kLog, "ui_items: autostore lua {}/{} → bag {} (wire {}/{} → {})", a.src_bag, a.src_slot,
                       a.dst_bag, src->bag, src->slot, *dst);
    send(s, qnet::ClientCommand::make<CK::AutoStoreBagItem>(src->bag, src->slot, *dst));
}

// The seam over the world's script host, held for the frame; none without one.
std::optional<ui_script::InstalledHost> script_host(engine::World& world) {
    auto* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (!slot) return std::nullopt;
    return slot->share();
}

// The use request from what is known of the item; the template's fields are 0 without it.
ItemUseRequest use_request(uint64_t guid, const Known& k, WirePos wire, bool with_start_quest) {
    ItemUseRequest r;
    r.item = guid;
    r.entry = k.entry;
    r.wire_bag = wire.bag;
    r.wire_slot = wire.slot;
    // Without a template the request still names the item, its entry and its position, so a use
    // can be attempted before the record arrives.
    if (!k.info) return r;
    r.known = true;
    if (k.info->use_spell) r.use_spell = k.info->use_spell->spell_id;
    if (with_start_quest) r.start_quest = k.info->start_quest;
    r.charter = (k.info->flags & kCharter) != 0;
    r.spell_index = k.info->use_spell_index().value_or(0);
    return r;
}

// `bind_confirmed`: the player already agreed to the binding, so the use is not held back again.
bool use_item(engine::World& w, UiScript& host, const ItemUseRequest& request, bool bind_confirmed = false) {
    // The targeting context is read before the cast ladder and the bind gate are set up over the
    // same world. The error keys are passed as a pointer, since the world may not hold them.
    const auto context = spell::cast_target::CastTargeting{&w}.context();
    spell::cast_send::CastLadder ladder{&w};
    ui_bind_confirm::BindGate gate{&w};
    return send_item_use(request, context, ladder, host, gate, bind_confirmed, w.res_mut<ui_action::UiErrorKeys>());
}

// A right-clicked position: the interface's container and 1-based slot and the wire position.
struct Click {
    int64_t container = 0;
    uint32_t slot = 0;
    WirePos wire;
};

// The sale names the item by GUID, so it needs no wire position, and a position where no item is
// found sends nothing.
void sell(const ItemSends& s, uint64_t vendor, int64_t container, uint32_t slot) {
    if (const auto item = guid_at(s, container, slot)) {
        engine::log::debug(kLog, "ui_items: sell lua bag {} slot {} (item {:#x})", container, slot, *item);
        send(s, qnet::ClientCommand::make<CK::SellItem>(vendor, *item, uint8_t(0)));
    } else {
        engine::log::debug(kLog, "ui_items: sell on empty slot (bag {} slot {}) — ignored", container, slot);
    }
}

// What sits in the bank or a bank bag is withdrawn; anything else is deposited.
void bank_transfer(const ItemSends& s, const Click& c) {
    // Only the source position goes out, in either direction; the destination is left to the
    // server.
    const bool banked =
        c.container == kBank || (c.container >= kFirstBankBagContainer && c.container <= kLastBankBagContainer);
    if (banked) {
        engine::log::debug(kLog, "ui_items: withdraw (lua bag {} → wire {}/{})", c.container, c.wire.bag, c.wire.slot);
        send(s, qnet::ClientCommand::make<CK::AutoStoreBankItem>(c.wire.bag, c.wire.slot));
    } else {
        engine::log::debug(kLog, "ui_items: deposit (lua bag {} → wire {}/{})", c.container, c.wire.bag, c.wire.slot);
        send(s, qnet::ClientCommand::make<CK::AutoBankItem>(c.wire.bag, c.wire.slot));
    }
}

// A book's pages (page text) or else a letter's text open in the reader, unless it shows this item.
void read_text(ui_item_text::ItemTextOpen& reader, const Click& c, uint64_t item, uint32_t page, uint32_t letter) {
    // The page wins: an item with both a page text and a letter text opens as a book. The toggle
    // is tried before either is opened, so a second click closes the reader and does not start it
    // again.
    const bool book = page != 0;
    if (reader.toggle_closed(item)) {
        engine::log::debug(kLog, "ui_items: re-click closes the {} {:#x}", book ? "book" : "letter", item);
    } else if (book) {
        engine::log::debug(kLog, "ui_items: read book {:#x} (page {}, lua bag {} slot {})", item, page, c.container,
                           c.slot);
        reader.open_pages(item);
    } else {
        engine::log::debug(kLog, "ui_items: read letter {:#x} (text {}, lua bag {} slot {})", item, letter, c.container,
                           c.slot);
        reader.open_letter(item, letter);
    }
}

void open_container_item(engine::World& w, ItemSends& s, const Click& c, uint64_t item) {
    engine::log::debug(kLog, "ui_items: open item {:#x} (lua bag {} → wire {}/{})", item, c.container, c.wire.bag,
                       c.wire.slot);
    // The loot latch holds the item's GUID before the request goes out, so an answer already finds
    // it.
    edit_or_init<ui_loot::LootLatch>(w).guid = item;
    const PendingItemEntry lock = lock_entry(s, c.container, c.slot);
    // The lock is set before the send and taken back if the send fails. Each of the two changes is
    // followed by its own event, so the interface redraws the slot both times.
    if (s.pending) s.pending->add({lock});
    s.host.fire_event("ITEM_LOCK_CHANGED");
    if (send(s, qnet::ClientCommand::make<CK::OpenItem>(c.wire.bag, c.wire.slot))) return;
    // Nothing went out, so nothing will answer: the item is not left locked.
    if (s.pending) (void)s.pending->clear_by_guid(item);
    s.host.fire_event("ITEM_LOCK_CHANGED");
}

// One repair at the open vendor: refused by the purse (which shows why) or sent with its sound.
void repair(engine::World& w, ItemSends& s, uint64_t vendor, uint64_t item, std::string_view what) {
    // Reads `s.player` without a check, so the caller must have made sure that it is set. The
    // purse is asked for each item on its own, as a list of one, so a refused item does not hold
    // back the next.
    const std::array<uint64_t, 1> items{item};
    if (ui_merchant::purse_refuses(w, ui_script::installed_vm(w), vendor, *s.player, items)) return;
    engine::log::debug(kLog, "ui_items: repair {} (item {:#x})", what, item);
    s.host.queue_sound_kit("ITEM_REPAIR");
    send(s, qnet::ClientCommand::make<CK::RepairItem>(vendor, item));
}

void destroy(ItemSends& s, const quarnel_ui::script::cursor::ItemDestroy& d) {
    const auto wire = wire_pos(d.bag, d.slot);
    if (!wire) {
        engine::log::debug(kLog, "ui_items: destroy ({}, {}) out of range — ignored", d.bag, d.slot);
        return;
    }
    engine::log::debug(kLog, "ui_items: destroy lua {}/{} × {} (wire {}/{})", d.bag, d.slot, d.count, wire->bag,
                       wire->slot);
    // The command goes out even when the position reads as empty here; only the lock depends on
    // finding an item.
    const bool sent = send(s, qnet::ClientCommand::make<CK::DestroyItem>(wire->bag, wire->slot, capped(d.count)));
    // A destroy that did not go out gets no answer, and an empty position has nothing the answer
    // could show gone: neither is locked, so neither stays locked for good.
    const PendingItemEntry lock = lock_entry(s, d.bag, d.slot);
    if (!sent || lock.guid == 0) return;
    if (s.pending) s.pending->add({lock});
    s.host.fire_event("ITEM_LOCK_CHANGED");
}

void answer_equip(engine::World& w, ItemSends& s, const quarnel_ui::script::bind_confirm::PendingEquipAnswer& a) {
    auto* held = w.res_mut<ui_bind_confirm::PendingEquips>();
    // The index comes from the interface, so it is checked against the list, and the slot it names
    // must still hold an equip.
    if (!held || a.index >= held->slots.size() || !held->slots[a.index]) {
        engine::log::debug(kLog, "ui_items: bind answer for index {} — no such pending equip", a.index);
        return;
    }
    // The slot is emptied before the answer is acted on, for a refusal as well as for a consent. A
    // second answer for the same index therefore finds nothing and is ignored.
    const ui_bind_confirm::PendingEquip equip = *std::exchange(held->slots[a.index], std::nullopt);
    if (!a.accept) {
        engine::log::debug(kLog, "ui_items: pending equip {} cancelled", a.index);
        return;
    }
    // The two kinds keep different coordinates: an AutoEquip holds the wire position and goes
    // straight out, while a Swap holds the interface's positions and is translated again by
    // send_container_move. Both are passed on as confirmed; otherwise the binding check would park
    // them again and the question would come back after each consent.
    if (const auto* automatic = std::get_if<ui_bind_confirm::AutoEquip>(&equip)) {
        (void)send_auto_equip(s, automatic->bag_index, automatic->slot, automatic->guid, true);
        return;
    }
    const auto& move = std::get<ui_bind_confirm::Swap>(equip);
    send_container_move(s, ContainerMove{move.src_bag, move.src_slot, move.dst_bag, move.dst_slot, std::nullopt}, true);
}

}  // namespace drain_detail

// Collects borrowed pointers, each null when its resource is absent, which is why the helpers test
// them before use. `objects` points into `self`, so the SelfView must be a named local that
// outlives the result, not a temporary.
ItemSends ItemSends::of(engine::World& world, UiScript& host, const SelfView& self) {
    const auto* enchants = world.res<entities::Enchants>();
    return ItemSends{host,
                     self.fields(),
                     self.objects ? &*self.objects : nullptr,
                     world.res<items::Items>(),
                     enchants ? &enchants->catalog : nullptr,
                     world.res_mut<pending_item_ops::PendingItemOps>(),
                     world.res_mut<qnet::NetCommands>(),
                     ui_bind_confirm::BindGate{&world}};
}

// Sends a split when a count is given, else a swap of the two positions. `confirmed` skips the
// binding question and is true only for a move the player has agreed to. A split never asks, so a
// deferred move can be kept without its count.
void send_container_move(ItemSends& s, const ContainerMove& move, bool confirmed) {
    using namespace drain_detail;
    const auto src = wire_pos(move.src_bag, move.src_slot);
    const auto dst = wire_pos(move.dst_bag, move.dst_slot);
    if (!src || !dst) {
        engine::log::debug(kLog, "ui_items: container move {} out of range — ignored", move_text(move));
        return;
    }
    // Stays false unless a command really went out; the locks below depend on it.
    bool sent = false;
    if (move.count) {
        engine::log::debug(kLog, "ui_items: split lua {}/{}→{}/{} × {} (wire {}/{}→{}/{})", move.src_bag, move.src_slot,
                           move.dst_bag, move.dst_slot, *move.count, src->bag, src->slot, dst->bag, dst->slot);
        sent = send(s, qnet::ClientCommand::make<CK::SplitItem>(src->bag, src->slot, dst->bag, dst->slot,
                                                                capped(*move.count)));
    } else {
        // The item that would land in the equip area is the one whose binding counts.
        if (!confirmed && s.player && in_equip_area(*src) != in_equip_area(*dst)) {
            // The check runs only when exactly one end lies in the equip area. A swap moves both
            // items, so the landing one may be the item at the destination: dragging a worn helmet
            // onto a helmet in a bag puts the bag's helmet on, and that one is tested.
            const auto landing = in_equip_area(*dst) ? guid_at(s, move.src_bag, move.src_slot)
                                                     : guid_at(s, move.dst_bag, move.dst_slot);
            if (landing && equip_binds(s, *landing)) {
                s.gate.defer_equip(s.host, ui_bind_confirm::Swap{move.src_bag, move.src_slot, move.dst_bag, move.dst_slot});
                // Nothing is sent or locked while the question is open; answer_equip runs the same
                // move again later.
                return;
            }
        }
        // With both ends in the player's own space the two slots are enough. Otherwise both bags
        // are named as well, and SwapItem takes the destination before the source, the reverse of
        // SwapInvItem and SplitItem here.
        if (src->bag == kPlayerBag && dst->bag == kPlayerBag) {
            engine::log::debug(kLog, "ui_items: swap backpack lua {}→{} (wire 255 slot {}↔{})", move.src_slot,
                               move.dst_slot, src->slot, dst->slot);
            sent = send(s, qnet::ClientCommand::make<CK::SwapInvItem>(src->slot, dst->slot));
        } else {
            engine::log::debug(kLog, "ui_items: swap whole-space lua {}/{}→{}/{} (wire {}/{}→{}/{})", move.src_bag,
                               move.src_slot, move.dst_bag, move.dst_slot, src->bag, src->slot, dst->bag, dst->slot);
            sent = send(s, qnet::ClientCommand::make<CK::SwapItem>(dst->bag, dst->slot, src->bag, src->slot));
        }
    }
    // A move that did not go out gets no answer that would end its locks.
    if (!sent) {
        engine::log::debug(kLog, "ui_items: container move {} not sent — nothing locked", move_text(move));
        return;
    }
    // Both ends are recorded with the GUID and stack they hold now, before any answer changes
    // them. A move into an empty slot gives an entry with GUID 0 for that end.
    const PendingItemEntry from = lock_entry(s, move.src_bag, move.src_slot);
    const PendingItemEntry to = lock_entry(s, move.dst_bag, move.dst_slot);
    if (s.pending) s.pending->add({from, to});
    // One event for each of the two positions.
    s.host.fire_event("ITEM_LOCK_CHANGED");
    s.host.fire_event("ITEM_LOCK_CHANGED");
}

// Takes a wire position, unlike send_container_move. False means that the equip was held back for
// the player's consent, and use_container_item relies on that to leave out the equip sound.
// Without an item GUID neither the binding nor the ammunition check is possible, and the plain
// equip command goes out.
bool send_auto_equip(ItemSends& s, uint8_t wire_bag, uint8_t wire_slot, std::optional<uint64_t> item, bool confirmed) {
    using namespace drain_detail;
    if (item && !confirmed && equip_binds(s, *item)) {
        s.gate.defer_equip(s.host, ui_bind_confirm::AutoEquip{wire_bag, wire_slot, *item});
        return false;
    }
    if (item) {
        const Known k = known_item(s, *item);
        // Ammunition is chosen by its entry and not moved, so the command carries no position. An
        // item whose template is unknown falls through to the ordinary equip.
        if (k.info && k.info->inventory_type == kInvTypeAmmo) {
            engine::log::debug(kLog, "ui_items: set ammo entry {} (wire {}/{})", k.entry, wire_bag, wire_slot);
            send(s, qnet::ClientCommand::make<CK::SetAmmo>(k.entry));
            return true;
        }
    }
    engine::log::debug(kLog, "ui_items: autoequip wire {}/{}", wire_bag, wire_slot);
    send(s, qnet::ClientCommand::make<CK::AutoEquipItem>(wire_bag, wire_slot));
    return true;
}

void drain_container_moves(engine::World& world) {
    auto installed = drain_detail::script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    // Both queues are taken before the test, so neither keeps requests for a later frame. Wraps
    // are sent before moves, whatever order the interface made them in.
    const auto wraps = host.take_container_wraps();
    const auto moves = host.take_container_moves();
    if (wraps.empty() && moves.empty()) return;
    const SelfView self = SelfView::of(world);
    ItemSends sends = ItemSends::of(world, host, self);
    for (const auto& wrap : wraps) drain_detail::send_wrap(sends, wrap);
    for (const auto& move : moves) send_container_move(sends, move, false);
}

void drain_container_autoequips(engine::World& world) {
    auto installed = drain_detail::script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    const auto equips = host.take_container_autoequips();
    if (equips.empty()) return;
    const SelfView self = SelfView::of(world);
    ItemSends sends = ItemSends::of(world, host, self);
    // Every equip is unconfirmed here, so one that binds is parked with the gate. A position out
    // of range skips only itself; the rest of the queue goes on.
    for (const auto& [container, slot] : equips) {
        const auto wire = wire_pos(container, slot);
        if (!wire) {
            engine::log::debug(drain_detail::kLog, "ui_items: autoequip ({}, {}) out of range — ignored", container, slot);
            continue;
        }
        (void)send_auto_equip(sends, wire->bag, wire->slot, drain_detail::guid_at(sends, container, slot), false);
    }
}

void drain_bag_autostores(engine::World& world) {
    auto installed = drain_detail::script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    const auto stores = host.take_bag_autostores();
    if (stores.empty()) return;
    const SelfView no_objects{};  // a placement names whole bags: no item is looked at
    ItemSends sends = ItemSends::of(world, host, no_objects);
    for (const auto& store : stores) drain_detail::send_autostore(sends, store);
}

void drain_container_repairs(engine::World& world) {
    using namespace drain_detail;
    auto installed = script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    // The requests are taken before the vendor is looked for, so repairs asked for without an open
    // vendor are dropped and do not run when one opens later.
    const auto bag_items = host.take_container_repairs();
    const auto worn = host.take_inventory_repairs();
    if (bag_items.empty() && worn.empty()) return;
    const auto* merchant = world.res<ui_merchant::MerchantOpen>();
    const SelfView self = SelfView::of(world);
    // The player's fields are required here because repair() and the loop over worn slots read
    // them unchecked.
    if (!merchant || !merchant->vendor || !self.player || !self.objects) return;
    const uint64_t vendor = *merchant->vendor;
    ItemSends sends = ItemSends::of(world, host, self);
    for (const auto& [container, slot] : bag_items) {
        const auto item = guid_at(sends, container, slot);
        if (!item) {
            engine::log::debug(kLog, "ui_items: repair on empty slot (bag {} slot {}) — ignored", container, slot);
            continue;
        }
        repair(world, sends, vendor, *item, fmt::format("lua bag {} slot {}", container, slot));
    }
    for (const uint32_t slot : worn) {
        // The range test comes before the subtraction, so slot 0 cannot wrap. Slot 1 reads field
        // slot 0 and slot 19 reads 18.
        const auto item = slot >= 1 && slot <= kInventorySlots ? sends.player->player_inv_slot(uint8_t(slot - 1))
                                                               : std::nullopt;
        // An empty worn slot can read as GUID 0 as well as none, and both are skipped.
        if (!item || *item == 0) {
            engine::log::debug(kLog, "ui_items: repair on worn lua slot {}, empty or out of range — ignored", slot);
            continue;
        }
        repair(world, sends, vendor, *item, fmt::format("worn lua slot {}", slot));
    }
}

void drain_container_destroys(engine::World& world) {
    auto installed = drain_detail::script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    const auto destroys = host.take_container_destroys();
    if (destroys.empty()) return;
    const SelfView self = SelfView::of(world);
    ItemSends sends = ItemSends::of(world, host, self);
    for (const auto& d : destroys) drain_detail::destroy(sends, d);
}

void drain_bind_confirm_answers(engine::World& world) {
    auto installed = drain_detail::script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    const auto answers = host.take_pending_equip_answers();
    if (answers.empty()) return;
    const SelfView self = SelfView::of(world);
    // One ItemSends serves the whole batch, and the answers are handled in the order they were
    // given.
    ItemSends sends = ItemSends::of(world, host, self);
    for (const auto& answer : answers) drain_detail::answer_equip(world, sends, answer);
}

void drain_bind_on_use_confirms(engine::World& world) {
    using namespace drain_detail;
    auto installed = script_host(world);
    if (!installed) return;
    UiScript& host = installed->seam();
    // Takes the number of confirmations and clears it. Only one use can be held, so three
    // confirmations in a frame still lead to a single use.
    if (host.take_use_bind_confirms() == 0) return;
    auto* held = world.res_mut<ui_bind_confirm::PendingBindOnUse>();
    if (!held || !held->request) return;
    // The held request is cleared before it is used, so it cannot be sent again by a later
    // confirmation. It carries the position and item from the first attempt; nothing is looked up
    // anew.
    const ItemUseRequest request = *std::exchange(held->request, std::nullopt);
    engine::log::debug(kLog, "ui_items: bind-on-use confirmed for wire {}/{}", request.wire_bag, request.wire_slot);
    (void)use_item(world, host, request, true);
}

// For a caller that already has the item's entry and template, so no cache is asked. `at` is a
// wire position, the object pointer can stay null because use_request does not read it, and a
// quest the item starts is not offered.
bool use_carried_item(engine::World& world, UiScript& host, const CarriedItem& at, uint32_t entry,
                      const quarnel_protocol::messages::items::ItemInfo& info) {
    using namespace drain_detail;
    return use_item(world, host, use_request(at.guid, Known{nullptr, entry, &info}, WirePos{at.bag, at.slot}, false));
}

// The steps run from the most specific circumstance to the plain use, and the first that applies
// ends the click. Their order is part of the behaviour: an open vendor or bank takes even an item
// that could be equipped or read, and an item that can be equipped never reaches the reader.
void ScriptItemUse::use_container_item(UiScript& host, int64_t container, uint32_t slot) {
    using namespace drain_detail;
    engine::World& w = *world;
    const SelfView self = SelfView::of(w);
    ItemSends sends = ItemSends::of(w, host, self);
    // 1. An open vendor buys whatever is clicked, and nothing else happens.
    if (const auto* merchant = w.res<ui_merchant::MerchantOpen>(); merchant && merchant->vendor)
        return sell(sends, *merchant->vendor, container, slot);
    // 2. The position must have a wire equivalent.
    const auto wire = wire_pos(container, slot);
    if (!wire) {
        engine::log::debug(kLog, "ui_items: UseContainerItem({}, {}) out of range — ignored", container, slot);
        return;
    }
    const Click click{container, slot, *wire};
    // 3. An open bank takes the item in or gives it back; the server finds the place.
    if (const auto* bank = w.res<ui_bank::BankOpen>(); bank && bank->open()) return bank_transfer(sends, click);
    // 4. The item and what is known of it.
    const std::optional<uint64_t> guid = guid_at(sends, container, slot);
    const Known k = guid ? known_item(sends, *guid) : Known{};
    // Without an item or its template none of the later steps can be decided, so a bare use
    // request goes out, with GUID 0 when no item was found. Past this point both `k.info` and
    // `k.object` are set, since a template is only looked up for a known object.
    if (!guid || !k.info) {
        engine::log::debug(kLog, "ui_items: use item (lua bag {} → wire {}/{})", container, wire->bag, wire->slot);
        (void)use_item(w, host, use_request(guid.value_or(0), Known{k.object, k.entry, nullptr}, *wire, false));
        return;
    }
    const items::ItemInfo& info = *k.info;
    const bool wrapped = (k.object->fields.item_flags().value_or(0) & kWrapped) != 0;
    const uint32_t letter = k.object->fields.item_text_id().value_or(0);
    // 5. Equip.
    if (info.inventory_type != 0 && info.start_quest == 0) {
        // An item that starts a quest is kept out of this step even if it can be worn, so that the
        // click can reach the quest step. The sound is written only when the equip was not held
        // back for a bind question.
        if (send_auto_equip(sends, wire->bag, wire->slot, guid, false))
            w.write(sound::ui::AutoEquipSound{info.display_info_id});
        return;
    }
    // 6–7. A wrapped gift opens; wrapping paper arms the gift-wrap cursor.
    if ((info.flags & kGiftWrapper) && wrapped) {
        engine::log::debug(kLog, "ui_items: unwrap gift {:#x} (lua bag {} → wire {}/{})", *guid, container, wire->bag,
                           wire->slot);
        // Uses the same command as a container in step 11, but sets no lock and no loot latch.
        send(sends, qnet::ClientCommand::make<CK::OpenItem>(wire->bag, wire->slot));
        return;
    }
    // Reached only when the item is not itself wrapped, so the flag now means usable paper.
    // Nothing is sent yet: the host keeps the paper's position in the interface's own numbers.
    if (info.flags & kGiftWrapper) {
        engine::log::debug(kLog, "ui_items: arm gift wrap with {:#x} (lua bag {} slot {})", *guid, container, slot);
        host.arm_gift_wrap(container, slot);
        return;
    }
    // 8. A quest starter asks for its quest.
    if (info.start_quest != 0) {
        engine::log::debug(kLog, "ui_items: quest-starter {:#x} offers quest {}", *guid, info.start_quest);
        (void)use_item(w, host, use_request(*guid, k, *wire, true));
        return;
    }
    // 9–10. Books and letters open in the reader; a second click on the shown one closes it.
    if (info.page_text != 0 || letter != 0)
        return read_text(edit_or_init<ui_item_text::ItemTextOpen>(w), click, *guid, info.page_text, letter);
    // 11. A container item (a lockbox, a clam) locks before it opens and latches the loot window.
    if (info.flags & kOpenable) return open_container_item(w, sends, click, *guid);
    // 12. Use.
    engine::log::debug(kLog, "ui_items: use item (lua bag {} → wire {}/{})", container, wire->bag, wire->slot);
    (void)use_item(w, host, use_request(*guid, k, *wire, false));
}

// The item is already worn, so the vendor, bank, equip and reader steps of use_container_item do
// not apply and the click goes directly to a use request, with the quest it may start included.
void ScriptItemUse::use_inventory_item(UiScript& host, uint32_t slot) {
    using namespace drain_detail;
    if (slot < 1 || slot > kInventorySlots) {
        engine::log::debug(kLog, "ui_items: UseInventoryItem({}) out of range — ignored", slot);
        return;
    }
    engine::World& w = *world;
    // Worn slots lie in the player's own space, so the range test above is all the translation
    // needs: slot 16 becomes wire slot 15.
    const WirePos wire{kPlayerBag, uint8_t(slot - 1)};
    const SelfView self = SelfView::of(w);
    ItemSends sends = ItemSends::of(w, host, self);
    // Without the player's object, or with nothing in the slot, the request still goes on with
    // GUID 0 and no template.
    const std::optional<uint64_t> guid = self.player ? self.player->fields.player_inv_slot(wire.slot) : std::nullopt;
    const Known k = guid ? known_item(sends, *guid) : Known{};
    engine::log::debug(kLog, "ui_items: use equipped item, lua slot {} (wire 255/{})", slot, wire.slot);
    (void)use_item(w, host, use_request(guid.value_or(0), k, wire, true));
}

}  // namespace quarnel_app::ui_items::drain
