/*
 * Works out which animation a unit's base mode asks for and which clip its model offers for it,
 * and what each hand still fights with under a disarm. The mode first yields a wanted id, which
 * the animation data, when given, then maps to one for this model.
 */
#include "quarnel_app/game/creature_anim/types.hpp"

#include <fmt/format.h>

#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::creature_anim {

std::string special_text(const std::optional<Special>& s) {
    if (!s) return "None";
    switch (s->kind) {
        case Special::Kind::Jump: return "Some(Jump)";
        case Special::Kind::Fall: return "Some(Fall)";
        case Special::Kind::Pose: return fmt::format("Some(Pose({}))", s->pose);
    }
    return "?";
}

namespace {

// Postures and jumps have an entering clip followed by a looping one: sitting (pose 1) enters with
// 96 and loops 97. Falling uses 40 for both, and an unlisted pose gives 0.
uint16_t pose_anim(const Special& s, bool looping) {
    switch (s.kind) {
        case Special::Kind::Jump: return looping ? 38 : 37;
        case Special::Kind::Fall: return 40;
        case Special::Kind::Pose:
            switch (s.pose) {
                case 8: return looping ? 115 : 114;
                case 3: return looping ? 100 : 99;
                case 1: return looping ? 97 : 96;
                default: return 0;
            }
    }
    return 0;
}

bool is_weapon(const std::optional<ItemKind>& k) { return k && k->first == kWeaponClass; }

}  // namespace

// Exiting, landing and swinging carry their clip in mode.id, while entering and looping derive it
// from the special. The result is empty only in gait mode with no gait chosen.
std::optional<uint16_t> AnimDriver::wanted_anim() const {
    switch (mode.kind) {
        case Mode::Kind::Gait: return gait;
        case Mode::Kind::Entering: return pose_anim(mode.special, false);
        case Mode::Kind::Looping: return pose_anim(mode.special, true);
        case Mode::Kind::Exiting:
        case Mode::Kind::Land:
        case Mode::Kind::Swing: return mode.id;
    }
    return std::nullopt;
}

std::optional<uint16_t> AnimDriver::resolved_anim(const quarnel_assets::model::anims::ModelAnimations& anims,
                                                  const quarnel_formats::anim_data::AnimDataCatalog* data) const {
    const auto id = wanted_anim();
    if (!id) return std::nullopt;
    return resolved_id(anims, *id, data);
}

uint16_t resolved_id(const quarnel_assets::model::anims::ModelAnimations& anims, uint16_t id,
                     const quarnel_formats::anim_data::AnimDataCatalog* data) {
    // Without the data the raw id goes on to the lookup, so a clip is found only under exactly
    // that id.
    return data ? anims.resolve(id, *data).first : id;
}

const quarnel_assets::model::anims::AnimClip* find_resolved(const quarnel_assets::model::anims::ModelAnimations& anims,
                                                            uint16_t id,
                                                            const quarnel_formats::anim_data::AnimDataCatalog* data) {
    return anims.find(resolved_id(anims, id, data));
}

std::optional<ItemKind> Wielded::armed_main() const {
    // A disarm hides only items of the weapon class; anything else in the main hand stays.
    if (!main || (disarmed && is_weapon(main))) return std::nullopt;
    return main;
}

std::optional<ItemKind> Wielded::armed_off() const {
    // The off-hand weapon is lost only if the main hand holds none. With weapons in both hands a
    // disarm empties the main hand and leaves this one armed.
    if (!off || (disarmed && is_weapon(off) && !is_weapon(main))) return std::nullopt;
    return off;
}

// Must keep the same order as armed_main and armed_off, so that the hand named here is the one
// they report empty.
std::optional<Wielded::Hand> Wielded::disarmed_hand() const {
    if (!disarmed) return std::nullopt;
    if (is_weapon(main)) return Hand::Main;
    if (is_weapon(off)) return Hand::Off;
    return std::nullopt;
}

}  // namespace quarnel_app::creature_anim
