/*
 * Turns a stance button press into a cast, a request to cancel an aura, or nothing. `cast_form`
 * gathers the player's fields, current form and table rows from the world, `form_press` decides
 * from those values alone, and the outcome goes out as a cancel command or through the cast
 * ladder. A missing spell row or player leads to a cast.
 */
#include "quarnel_app/interface/ui_shapeshift/cast.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_shapeshift/forms.hpp"

namespace quarnel_app::ui_shapeshift {

namespace cast_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_shapeshift"};
namespace qnet = ::quarnel_app::net;

const ObjectFields* player_fields(engine::World& world) {
    for (const auto [store] : world.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) return &store.fields;
    return nullptr;
}

}  // namespace cast_detail

FormPress form_press(uint32_t spell_id, const SpellDisplay* spell, uint8_t player_form,
                     const quarnel_formats::spells::forms::ShapeshiftForm* form_row, const ObjectFields* player) {
    if (!spell) return FormPress::Cast;
    // For a spell whose form is 5, a player in form 0 or 3 casts it. In form 5 the press cancels,
    // unless the form's row is missing or carries `kFormStays`; then nothing is sent.
    if (spell->shapeshift_form && *spell->shapeshift_form != 0) {
        if (player_form == 0 || uint32_t(player_form) != *spell->shapeshift_form) return FormPress::Cast;
        if (!form_row || (form_row->flags & kFormStays) != 0) return FormPress::Nothing;
        return FormPress::Cancel;
    }
    // Only spells that name no form get here; whether their aura is on is read from the player's
    // fields.
    if (!player) return FormPress::Cast;
    return ui_action::active_action_toggle(spell_id, *spell, *player) ? FormPress::Cancel : FormPress::Cast;
}

void cast_form(engine::World& world, uint32_t spell) {
    using namespace cast_detail;
    const ObjectFields* player = player_fields(world);
    const uint8_t form = player ? player->unit_shapeshift_form() : 0;
    const auto* spells = world.res<ui_action::Spells>();
    const SpellDisplay* row = spells ? spells->get(spell) : nullptr;
    // Form 0 means no form, so no row is looked up for it.
    const auto* form_row = spells && form != 0 ? spells->forms.get(form) : nullptr;
    switch (form_press(spell, row, form, form_row, player)) {
        case FormPress::Nothing: return;
        case FormPress::Cancel:
            engine::log::debug(kLog, "ui_shapeshift: cancel form aura {}", spell);
            // Without the command resource the cancel is dropped; the press still returns and
            // never turns into a cast.
            if (auto* commands = world.res_mut<qnet::NetCommands>())
                (void)commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::CancelAura>(spell));
            return;
        case FormPress::Cast: break;
    }
    engine::log::debug(kLog, "ui_shapeshift: cast form {}", spell);
    const auto context = spell::cast_target::CastTargeting{&world}.context();
    spell::cast_send::CastLadder{&world}.send_bound(spell, context);
}

}  // namespace quarnel_app::ui_shapeshift
