// Material alpha tracks: parts that fade their opacity by an M2 alpha animation carry MatAnim,
// sampled once a frame before per-part visibility; later passes fold the stored value into the
// part's material or mesh-tag alpha. Declares the animated props' plug-in.
//
// Files of doodad_anim/:
//   mod       DoodadAnimHost: the invisible host entity of an animated placed prop
//   spawn     creating a prop's animation host
//   gate      hosts wake while seen and sleep otherwise; variation rerolls
//   lazy      lazy rigs: palette rows only while awake, demotion of long sleepers
//   lanes     material animation lanes (scrolling, turning, tinted materials) and their probe
//   mat_anim  MatAnim alpha tracks and the plug-in below
//
// Chain of systems, in order:
//   Update      sample_mat_anim → ModelVisSet → tick_anim_materials → matanim_probe;
//               reap_parked_rigs
//   PostUpdate  reroll_doodad_variation → gate_doodad_anim, before the animation set
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/anim/player.hpp"
#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_m2/models/mat_anim.hpp"

namespace quarnel_world::doodad_anim {

using quarnel_m2::models::mat_anim::AlphaAnim;

// The sequence a host shows and its time: the playing clip of greatest weight (a later one of
// equal weight wins); the idle sequence at 0 when nothing playing maps to a clip; none for a model
// without clips.
std::optional<std::pair<size_t, float>> playing_seq(const engine::AnimationPlayer& player,
                                                    const quarnel_assets::model::anims::ModelAnimations& anims);

struct MatAnim {
    std::optional<size_t> sequence;
    std::optional<double> global_origin;
    std::shared_ptr<const AlphaAnim> track;
    std::optional<engine::Entity> host;
    float born = 0;
    float value = 1;
    bool fixed = false;
    bool drives_tag = false;
    bool resting = false;

    static MatAnim make(std::shared_ptr<const AlphaAnim> track, float born, bool fixed);
    static MatAnim driving_tag(std::shared_ptr<const AlphaAnim> track, float born, std::optional<size_t> sequence);
    static MatAnim make_resting(std::shared_ptr<const AlphaAnim> track);
    static MatAnim following(std::shared_ptr<const AlphaAnim> track, engine::Entity host);
};

// One frame of every MatAnim that is not fixed, at the virtual clock's elapsed seconds.
void sample_mat_anim(engine::World& w, double elapsed);

// The prop-animation systems built so far, in Update: sample_mat_anim before the model visibility
// set, the lane tick after it, and the lazy-rig reaper.
void plugin(engine::App& app);

}  // namespace quarnel_world::doodad_anim
