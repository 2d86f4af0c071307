// A right click on a game object: text objects, mailboxes and meeting stones are handled on the
// client; every other object is sent a use request unless it carries a lock, which goes through the
// lock ladder first.
#include <functional>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/target/click.hpp"
#include "quarnel_app/game/go_anim/clips.hpp"
#include "quarnel_app/game/target/lock.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::target::click {

namespace use_detail {

const engine::log::Target kLog{"quarnel_app::target::click"};

// The interface error naming what a refused lock lacks; none when it must stay silent.
std::optional<ui_action::UiError> refusal(const lock::LockSlots& slots,
                                                                       const lock::GoLockFacts& facts, int64_t type,
                                                                       const entities::LockTypes* lock_types,
                                                                       std::optional<uint32_t> first_spell,
                                                                       const std::function<const items::ItemInfo*(uint32_t)>& key_template) {
    using ui_action::UiError;
    // A locked flag on the object outranks its slots: the error then depends on the type alone,
    // and neither a key name nor a skill is looked up.
    if (facts.locked) {
        if (type == kGoDoor) return UiError{{}, "ERR_DOOR_LOCKED"};
        if (type == kGoButton) return UiError{{}, "ERR_BUTTON_LOCKED"};
        return UiError{{}, "ERR_USE_LOCKED"};
    }
    // Only the first slot words the refusal. A lock whose second slot would also take a key or a
    // spell is still described by slot 0.
    const lock::LockSlot& first = slots[0];
    if (first.kind == lock::kKeySlot) {
        // The key's name comes from the item cache; a template not cached yet is asked for, silently.
        const auto* key = key_template(first.index);
        // None makes the caller log the refusal and push no error, so the player sees nothing on
        // this click.
        if (!key) return std::nullopt;
        return UiError::s("ERR_USE_LOCKED_WITH_ITEM_S", key->name);
    }
    if (first.kind == lock::kLockTypeSlot) {
        const std::string* name = lock_types ? lock_types->catalog.name(first.index) : nullptr;
        // A missing lock type catalog and an index the catalog does not know end in the same
        // placeholder, so the message always has a name to show.
        std::string text = name ? *name : std::string("UNKNOWN");
        if (first_spell) {
            // A slot that states no skill falls back to five points per object level: skill 0 on a
            // level 12 object shows 60, while a slot skill of 75 is shown as it is.
            const uint32_t skill = first.skill != 0 ? first.skill : 5 * facts.level;
            return UiError{{ui_action::FillArg{std::move(text)}, ui_action::FillArg{int64_t{skill}}}, "ERR_USE_LOCKED_WITH_SPELL_KNOWN_SI"};
        }
        return UiError::s("ERR_USE_LOCKED_WITH_SPELL_S", std::move(text));
    }
    return UiError{{}, "ERR_USE_CANT_OPEN"};
}

}  // namespace use_detail

// Looks up an item template and hands over the connection for editing, so that the cache can ask
// for one it lacks. Callers must expect null, both then and when there is no item cache at all.
const items::ItemInfo* Dispatch::ask_item(uint32_t entry, uint64_t item) {
    return items ? (**items).template_of(entry, item, &seam.net.edit()) : nullptr;
}

// Tries to walk to the object first and shows the error only when no walk begins. With
// can_approach false, approach is not called and the error comes at once.
void Dispatch::out_of_reach(engine::Entity entity, uint64_t guid, int64_t type, bool can_approach) {
    // A fishing bobber is never walked to.
    if (can_approach && type != kGoBobber &&
        approach(ApproachVerb::Use, entity, guid, player::approach::kGameObject,
                 type == kGoChair ? kChairReach : kObjectReach))
        return;
    push_error("ERR_USE_TOO_FAR");
}

// Works through the click in a fixed order: the mounted check, the types handled on the client,
// then the lock. Reach is tested inside each branch and not once at the top, because a refusal
// must be told from any distance and must not start a walk that ends at a closed lock.
void Dispatch::use_gameobject(engine::Entity entity, uint64_t guid, bool in_range, bool can_approach) {
    using use_detail::kLog;
    const bool on_mount = mounted();
    const auto* fields = fields_of(entity);
    const go_templates::GoTemplate* templ = templates ? (**templates).get(guid) : nullptr;
    const lock::LockSlots* slots = nullptr;
    const auto* lock_catalog = lock_rules.lock_catalog();
    // The pointer stays null for a missing template, a lock id of 0, or a missing lock catalog.
    // Everything below treats a null here as an object without a lock.
    if (templ && templ->lock_id != 0 && lock_catalog) slots = lock_catalog->slots(templ->lock_id);
    const int64_t type = fields ? int64_t(fields->gameobject_type_id()) : -1;

    // A mounted player gets past this line only with a lock on the object or with a mailbox. It
    // stands before the reach tests, so a refused click does not set the player walking.
    if (on_mount && !slots && type != kGoMailbox) {
        engine::log::debug(kLog, "right-click gameobject {:#x}: refused, mounted (lock-less type {}, silent)", guid, type);
        return;
    }
    if (type == kGoText) {
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        if (!item_text) return;
        auto& text = (*item_text).edit();
        // The first click on a text opens it and a click on the open one closes it. The reach test
        // above covers both, so closing by click also needs the player in range.
        if (text.toggle_closed(guid)) {
            engine::log::debug(kLog, "right-click text gameobject: re-click closes {:#x}", guid);
        } else {
            engine::log::debug(kLog, "right-click text gameobject: read {:#x}", guid);
            text.open_pages(guid);
        }
        return;
    }
    if (type == kGoMailbox) {
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        engine::log::debug(kLog, "right-click mailbox: open mail window {:#x}", guid);
        if (!mail) return;
        (*mail).edit().click(guid);
        return;
    }
    if (type == kGoMeetingStone) {
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        engine::log::debug(kLog, "right-click meeting stone: {:#x}", guid);
        // The stone's use leaves as a message for another system to read; no network command is
        // sent from this branch.
        stone_uses.write(ui_dialog_verbs::MeetingStoneUse{guid});
        return;
    }

    // Starting from unlocked sends objects without a lock straight to the use request. Another
    // verdict can only come from the block under slots, which is why the cases below may
    // dereference slots and templ unchecked.
    lock::LockVerdict verdict = lock::LockVerdict::unlocked();
    lock::GoLockFacts facts;
    std::optional<uint32_t> first_spell;
    const auto* mine = self_store();
    if (slots) {
        // The state the object's animation shows locally wins over the replicated one.
        const auto anim = go_anims.get(entity);
        facts = lock::go_facts(fields, go_anim::go_state(anim ? std::get<0>(*anim).wire_state : std::nullopt, fields));
        const lock::LockInputs inputs = lock_rules.lock_inputs(actions ? &(**actions).known_spells : nullptr, mine);
        verdict = lock::resolve_lock(*slots, slots->size(), inputs, facts, first_spell);
    }
    using Kind = lock::LockVerdict::Kind;
    // Unlocked, Spell and Key end in an action and test the reach before it. Refused has no reach
    // test.
    switch (verdict.kind) {
    case Kind::Unlocked:
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        engine::log::debug(kLog, "right-click gameobject use: {:#x}", guid);
        if (quarnel_assets::trace::enabled_for("use"))
            quarnel_assets::trace::line("use", fmt::format("SEND CMSG_GAMEOBJ_USE guid={:#x}", guid));
        (void)seam.net->send(net::ClientCommand::make<net::ClientCommandKind::GameObjUse>(guid));
        return;
    case Kind::Spell:
        engine::log::debug(kLog, "target: lock {} → open by spell {}", templ->lock_id, verdict.id);
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        engine::log::debug(kLog, "right-click gameobject open-lock: cast {} at {:#x}", verdict.id, guid);
        // The cast is queued as an opener entry, not sent here; without the openers resource the
        // click ends with nothing done.
        if (openers) openers->entries.emplace_back(ui_action::SpellAtObject{guid, verdict.id});
        return;
    case Kind::Key: {
        std::optional<ui_items::CarriedItem> key;
        if (mine && index) key = ui_items::find_item(*mine, net::Objects(**index, stores, self_entity), verdict.id, false, false);
        // The template is asked for with the guid of the carried key, whereas the refusal text
        // below passes 0 because no such item is at hand.
        const items::ItemInfo* info = key ? ask_item(verdict.id, key->guid) : nullptr;
        const std::optional<uint8_t> use_index = info ? info->use_spell_index() : std::nullopt;
        // Three things must be present: the key in the bags, its template, and a use spell index
        // in that template. If one is missing the click ends silently and without a walk, even
        // when the player does carry the key.
        if (!key || !info || !use_index) {
            engine::log::debug(kLog, "right-click gameobject {:#x}: locked, refused (None)", guid);
            return;
        }
        if (!in_range) return out_of_reach(entity, guid, type, can_approach);
        engine::log::debug(kLog, "right-click gameobject open-by-key: use item ({},{}) blk {} at {:#x}", key->bag,
                           key->slot, *use_index, guid);
        if (openers)
            openers->entries.emplace_back(ui_action::KeyUse{
                // The order of the values matters: the key item's guid comes first and the game
                // object's guid is the sixth.
                key->guid, key->bag, key->slot, verdict.id, *use_index, guid,
                info->use_spell ? std::optional<uint32_t>(info->use_spell->spell_id) : std::nullopt, info->start_quest,
                (info->flags & 0x2000) != 0});
        return;
    }
    case Kind::Refused: {
        const auto error = use_detail::refusal(*slots, facts, type, lock_rules.lock_types ? &**lock_rules.lock_types : nullptr, first_spell,
                                               [&](uint32_t entry) { return ask_item(entry, 0); });
        // The log line has to read the error's key before the next statement moves the error away.
        engine::log::debug(kLog, "right-click gameobject {:#x}: locked, refused ({})", guid,
                           error ? error->key : std::string_view("None"));
        if (error) push_error(std::move(*error));
        return;
    }
    }
}

}  // namespace quarnel_app::target::click
