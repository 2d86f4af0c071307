/*
 * Decides what a corpse draws and puts it in its death pose. corpse_model picks either the display
 * id of a fresh corpse or the race and sex of one turned to bones, bones_key makes a cache key of
 * the latter, and ensure_bones_display fills the cache under such a key. pose_corpses works on the
 * world by itself: one loop collects the corpses not yet marked and picks a pose from the liquid
 * above them, a second arms the clips and sets the CorpsePosed mark.
 */
#include "quarnel_app/game/entities/corpse.hpp"

#include "engine/anim/player.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_formats/characters/customization.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_world/terrain/world_point.hpp"

namespace quarnel_app::entities::corpse {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
}

std::optional<CorpseModel> corpse_model(const net::NetEntity& entity, const net::ObjectFields* fields) {
    if (!fields || entity.kind != net::EntityKind::Corpse) return std::nullopt;
    // The bones state is settled first, so a bones corpse whose look is missing yields nothing
    // even when the entity still has a display id.
    if (!fields->corpse_is_bones()) {
        if (!entity.display) return std::nullopt;
        return CorpseModel{std::nullopt, entity.display};
    }
    const auto look = fields->corpse_look();
    if (!look) return std::nullopt;
    // Byte 0 of the look is the race and byte 1 the sex, where any non-zero value counts as
    // female.
    return CorpseModel{Bones{(*look)[0], (*look)[1] != 0}, std::nullopt};
}

std::optional<std::pair<uint8_t, uint8_t>> bones_key(const net::NetEntity& entity, const net::ObjectFields* fields) {
    const auto model = corpse_model(entity, fields);
    if (!model || !model->bones) return std::nullopt;
    // The sex is written back as exactly 0 or 1, so look bytes that differ but both mean female
    // share one cache entry.
    return std::pair{model->bones->race, uint8_t(model->bones->female ? 1 : 0)};
}

std::optional<std::array<uint8_t, 7>> corpse_char_look(const net::ObjectFields* fields) {
    if (!fields || fields->corpse_is_bones()) return std::nullopt;
    return fields->corpse_look();
}

std::string death_skeleton_path(std::string_view prefix, uint8_t sex) {
    // Sex 0 gives "Male" and any other value "Female". Prefix "Orc" with sex 1 ends in
    // "OrcFemaleDeathSkeleton.mdx".
    return std::string("World\\Generic\\PassiveDoodads\\DeathSkeletons\\") + std::string(prefix) +
           (sex == 0 ? "Male" : "Female") + "DeathSkeleton.mdx";
}

void ensure_bones_display(BonesModels& bones, const quarnel_formats::characters::customization::CharCreateCatalog& catalog,
                          uint8_t race, uint8_t sex, engine::AssetServer& server) {
    const auto key = std::pair{race, sex};
    // An entry already there is kept whatever its load state, so a key asks the asset server once
    // until the map is emptied.
    if (bones.models.contains(key)) return;
    display::DisplayModel d;
    if (const auto prefix = catalog.race_file(race)) {
        d.handle.h = server.load<display::M2Model>(quarnel_assets::m2_url(death_skeleton_path(*prefix, sex)));
    } else {
        d = display::no_model();
    }
    bones.models.emplace(key, std::move(d));
}

DeathPose death_pose(float corpse_height, std::optional<float> surface) {
    // The comparison is strict and a missing surface means dead. A corpse at 9.0 under a surface
    // at 10.0 is drowned; at 9.5 the gap is 0.5 and it is dead.
    if (surface && *surface - corpse_height > 0.6666667f) return kDrowned;
    return kDead;
}

void pose_corpses(engine::World& world) {
    struct Pose {
        engine::Entity e;
        DeathPose pose;
        std::optional<uint16_t> resolved;
        std::optional<std::pair<engine::AnimationNodeIndex, std::pair<float, bool>>> clip;
    };
    const quarnel_world::terrain::WorldPoint point(world);
    const auto* anim_table = world.res<creature_anim::AnimData>();
    const auto* anim_data = anim_table ? &anim_table->catalog : nullptr;
    std::vector<Pose> poses;
    // Only corpses whose model brought its clips and the means to play them: one marked posed before
    // they exist would keep its default pose for good, even once a rebuild gives it an animated model.
    for (auto [e, ne, global, local, anims] :
         world.query<engine::Entity, const net::NetEntity&, engine::Opt<const engine::GlobalTransform>,
                     engine::Opt<const engine::Transform>, const quarnel_assets::model::anims::ModelAnimations&,
                     engine::With<engine::AnimationPlayer, engine::AnimationTransitions>,
                     engine::Without<CorpsePosed>>()) {
        if (ne.kind != net::EntityKind::Corpse) continue;
        // Before the first propagation the world transform is still the identity; the local one is
        // the corpse's place (corpses are never parented).
        const glm::vec3 t = local ? local->translation : global ? global->translation() : glm::vec3(0.0f);
        // Turns engine axes into game axes, where z is up: (1, 2, 3) becomes (-3, -1, 2). The
        // height compared below is therefore the engine's y.
        const glm::vec3 game(-t.z, -t.x, t.y);
        const auto [kind, height] = point.liquid_at(quarnel_world::terrain::RoomSubject::of(e), game);
        // Kind 255 means no liquid at this point, and the height that came with it must not be
        // used.
        const DeathPose pose = death_pose(game.z, kind != 255 ? std::optional(height) : std::nullopt);
        Pose p{e, pose, std::nullopt, std::nullopt};
        uint16_t id = pose.animation;
        // With the animation table the clip is looked up under the id that resolve returns;
        // without it the pose's own id, 6 or 132, is used as it is.
        if (anim_data) id = anims.resolve(id, *anim_data).first;
        p.resolved = id;
        if (const auto* clip = anims.find(id)) p.clip = std::pair{clip->node, std::pair{clip->duration, clip->flag == 1}};
        poses.push_back(p);
    }
    // Inserting CorpsePosed changes what the query above matches, so the marks wait until its walk
    // is over.
    for (const Pose& p : poses) {
        if (p.clip) {
            auto* player = world.get_mut<engine::AnimationPlayer>(p.e);
            auto* transitions = world.get_mut<engine::AnimationTransitions>(p.e);
            if (player && transitions) {
                auto& active = transitions->play(*player, p.clip->first, 0.0f);
                const auto [duration, loops] = p.clip->second;
                // A looping death clip repeats; any other holds its last frame.
                if (loops)
                    active.repeat_forever();
                else
                    active.seek_to(duration);
                engine::log::debug(kLog, "corpse pose: {} arms {} ({} -> {}) held at {:.3f}s", p.e, p.pose.name,
                                   p.pose.animation, *p.resolved, duration);
            }
        }
        // The mark is set outside the clip check, so a corpse without a usable clip also leaves
        // the query and its liquid is not measured again on the next run.
        world.insert(p.e, CorpsePosed{});
    }
}

}  // namespace quarnel_app::entities::corpse
