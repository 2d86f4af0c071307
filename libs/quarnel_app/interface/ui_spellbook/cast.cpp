/*
 * Sorts a requested cast into a cancel, nothing at all, or a send down the cast ladder. cast_spell
 * first holds the spell against the player's toggles and current form, which needs both the
 * player's fields and the spell's row; when either is lacking, the spell goes straight to the
 * ladder. The targeting context is built only after that check has let the cast through, and
 * on_self then redirects it at the player.
 */
#include "quarnel_app/interface/ui_spellbook/cast.hpp"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"

namespace quarnel_app::ui_spellbook {

namespace cast_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::spells::SpellDisplay;

// The form's row forbids cancelling it by pressing its spell again.
constexpr uint32_t kFormNotCancelled = 0x2;

// What a press of a spell the player already has on does instead of casting it.
enum class Repress : uint8_t { None, CancelAura, CancelForm, KeepForm };

// The toggle test comes first, so a spell that is an active toggle is cancelled without a look at
// its form. For the rest, with the player in form 5 and a row for form 5, form flags of 0x2 give
// KeepForm and flags of 0x1 give CancelForm.
Repress repress_of(uint32_t spell, const SpellDisplay& row, const ui_action::Spells& spells,
                   const qnet::ObjectFields& player) {
    if (ui_action::active_action_toggle(spell, row, player)) return Repress::CancelAura;
    const uint8_t form = player.unit_shapeshift_form();
    // Form 0 is no form at all; it is ruled out first so that a row holding form 0 cannot match a
    // player without one.
    if (form == 0 || !row.shapeshift_form || *row.shapeshift_form != uint32_t(form)) return Repress::None;
    const auto* form_row = spells.forms.get(form);
    // A form without a row in the table counts as one that must be kept, so nothing is sent for
    // it.
    return !form_row || (form_row->flags & kFormNotCancelled) ? Repress::KeepForm : Repress::CancelForm;
}

void cancel_aura(engine::World& world, uint32_t spell) {
    // The request is dropped when there is no command writer, and the result of the send is
    // ignored.
    if (auto* commands = world.res_mut<qnet::NetCommands>())
        (void)commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::CancelAura>(spell));
}

}  // namespace cast_detail

void cast_spell(spell::cast_target::CastTargeting targeting, spell::cast_send::CastLadder ladder, uint32_t spell,
                bool on_self) {
    using namespace cast_detail;
    engine::World& world = *ladder.world;
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    const auto* spells = world.res<ui_action::Spells>();
    const SpellDisplay* row = spells ? spells->get(spell) : nullptr;
    if (self.fields() && row) {
        switch (repress_of(spell, *row, *spells, *self.fields())) {
            case Repress::CancelAura:
                engine::log::debug("ui_spellbook: cast {} re-pressed — aura cancels", spell);
                cancel_aura(world, spell);
                return;
            case Repress::CancelForm:
                engine::log::debug("ui_spellbook: cast {} — the active form cancels", spell);
                cancel_aura(world, spell);
                return;
            case Repress::KeepForm:
                engine::log::debug("ui_spellbook: cast {} — non-cancelable form, silent no-op", spell);
                return;
            case Repress::None: break;
        }
    }
    spell::cast_target::CastContext context = targeting.context();
    engine::log::debug("ui_spellbook: cast {} (target {}{})", spell,
                       context.selection ? fmt::format("{:#x}", *context.selection) : std::string("none"),
                       on_self ? ", on self" : "");
    if (on_self) {
        // The player is the explicit target: the selection, its relations and its range facts.
        context.selection = context.player;
        // The relations must follow the new selection; otherwise the ladder would judge the player
        // by the relations of the earlier target.
        context.relations = context.relations.with_self_as_candidate();
        context.range.target = context.range.caster;
        context.range.target_position = context.range.caster_position;
    }
    ladder.send_spell(spell, context, on_self);
}

}  // namespace quarnel_app::ui_spellbook
