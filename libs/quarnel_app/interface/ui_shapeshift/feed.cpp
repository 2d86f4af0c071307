/*
 * Turns one frame's spells, player fields, cooldowns and target into stance-bar buttons and hands
 * them to the script host when they changed. feed_shapeshift_bar fills a Frame, lets gather_usable
 * add the inputs of the usability check, then has button build a view for each id that bar_spells
 * returns. forms_edge compares the result with the views remembered for this interpreter, and its
 * verdict picks the event. The memo is written only together with a push, so it mirrors what
 * set_shapeshift_forms last received.
 */
#include "quarnel_app/interface/ui_shapeshift/feed.hpp"

#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/spell/usable.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_shapeshift/forms.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_shapeshift {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_shapeshift"};
namespace qnet = ::quarnel_app::net;
using Instant = std::chrono::steady_clock::time_point;
using quarnel_ui::script::action::Cooldown;

// What every button of one frame is decided on.
struct Frame {
    const ui_action::Spells& spells;
    const ObjectFields* player = nullptr;
    uint8_t form = 0;
    Instant now{};
    const spell::cooldowns::Cooldowns* cooldowns = nullptr;
    Instant clock_at{};
    double clock_seconds = 0;
    // usable.carried points at this member once gather_usable has run with a player, so the Frame
    // must stay in place from then on; a copy would still refer to the original's map.
    std::unordered_map<uint32_t, uint32_t> carried{};
    spell::usable::UsableInputs usable{};
    const items::Items* items = nullptr;
};

// The usability inputs of the frame: the player with the selected unit's relation to him, the
// carried counts, the cooldowns and modifiers, the item stores.
void gather_usable(StanceFacts& facts, Frame& frame) {
    spell::usable::UsableInputs& usable = frame.usable;
    usable.cooldowns = frame.cooldowns;
    usable.modifiers = facts.modifiers ? &**facts.modifiers : nullptr;
    usable.commands = facts.commands ? &(*facts.commands).edit() : nullptr;
    if (!frame.player) return;
    usable.player = frame.player;
    usable.carried = &frame.carried;
    usable.form_is_stance = frame.spells.form_is_stance(frame.form);
    if (!facts.objects.index) return;
    const qnet::Objects objects(**facts.objects.index, facts.objects.stores, facts.objects.self);
    frame.carried = ui_items::carried_counts(*frame.player, objects);
    // Captures objects by value because the function is stored in the frame and called after this
    // local is gone.
    usable.store_of = [objects](uint64_t guid) -> const ObjectFields* {
        const auto* object = objects.object(guid);
        return object ? &object->fields : nullptr;
    };
    const auto selected = facts.selection ? (*facts.selection)->target : std::nullopt;
    const qnet::ObjectStore* selected_store = selected ? objects.object(*selected) : nullptr;
    if (!selected_store) return;
    // Static so that the reference below has something lasting to bind to when the reputations
    // resource is absent.
    static const qnet::Reputations kNoReputations;
    const target::relations::Factions* factions = facts.factions ? &**facts.factions : nullptr;
    const qnet::Reputations& standings = facts.reputations ? **facts.reputations : kNoReputations;
    usable.target = &selected_store->fields;
    usable.target_reaction = target::relations::reaction_from_player(factions, standings, usable.target, frame.player);
    usable.target_attackable = target::relations::can_attack(usable.target, factions, standings, frame.player);
}

ShapeshiftFormView button(uint32_t id, const SpellDisplay& row, const Frame& frame) {
    ShapeshiftFormView view;
    view.name = row.name;
    view.spell_id = id;
    view.active = form_active(id, row, frame.form, frame.player);
    view.texture = form_texture(row, view.active);
    // An active button counts as castable without a check, and so does every button while there is
    // no player; spell_usable is asked only about the rest.
    if (view.active || !frame.player) {
        view.castable = true;
    } else {
        static const items::Items kNoTemplates;
        view.castable =
            spell::usable::spell_usable(id, row, frame.usable, frame.items ? *frame.items : kNoTemplates).first;
    }
    if (frame.cooldowns)
        if (const auto triple = frame.cooldowns->info(id, 0, &row, frame.now).ui_triple(frame.clock_at,
                                                                                          frame.clock_seconds))
            view.cooldown = Cooldown{triple->start_ms, triple->duration_ms, triple->enabled};
    return view;
}

}  // namespace feed_detail

void feed_shapeshift_bar(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, StanceFacts facts,
                         engine::Local<ui_script::VmMemo<StanceMemory>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = (*vm).edit();
    StanceMemory& memory = memo->get(host);
    if (!facts.spells) return;

    const auto me = facts.objects.me.begin();
    Frame frame{**facts.spells};
    frame.player = me != facts.objects.me.end() ? &std::get<0>(*me).fields : nullptr;
    frame.form = frame.player ? frame.player->unit_shapeshift_form() : 0;
    frame.now = std::chrono::steady_clock::now();
    frame.cooldowns = facts.cooldowns ? &**facts.cooldowns : nullptr;
    // The instant and the clock reading are a pair handed to ui_triple together; without a clock,
    // this frame's instant is paired with second 0.
    frame.clock_at = facts.clock ? (*facts.clock)->at : frame.now;
    frame.clock_seconds = facts.clock ? (*facts.clock)->now : 0.0;
    frame.items = facts.items ? &**facts.items : nullptr;
    gather_usable(facts, frame);

    std::vector<ShapeshiftFormView> views;
    // bar_spells returns just the ids it found in this same table, which is why the lookup is
    // dereferenced without a null test.
    for (const uint32_t id : bar_spells(facts.actions->known_spells, frame.spells))
        views.push_back(button(id, *frame.spells.get(id), frame));

    // An interpreter with no memo is compared with an empty bar: a first bar of zero buttons is
    // Unchanged and neither pushed nor stored, while a first bar of three is List.
    static const std::vector<ShapeshiftFormView> kNothingPushed;
    const FormsEdge edge = forms_edge(memory.forms ? *memory.forms : kNothingPushed, views);
    if (edge == FormsEdge::Unchanged) return;
    // Copied here and counted next, since the push moves views away. The push precedes the events
    // so that a handler run by them reads the new buttons.
    memory.forms = views;
    const size_t count = views.size();
    host.set_shapeshift_forms(std::move(views));
    if (edge == FormsEdge::List) host.fire_event("UPDATE_SHAPESHIFT_FORMS", {});
    if (edge == FormsEdge::Usable) host.fire_event("SPELL_UPDATE_USABLE", {});
    engine::log::debug(kLog, "ui_shapeshift: {} form(s), active form byte {}, {} edge", count, frame.form,
                       edge_name(edge));
}

}  // namespace quarnel_app::ui_shapeshift
