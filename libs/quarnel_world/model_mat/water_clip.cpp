/*
 * Keeps the per-slot water clip rows and carries them from the main world to the light buffer.
 * WaterClips::set changes a row and steps the version; extraction copies the resource into the
 * render world when the versions differ, and the upload there compares the version with the last
 * one it wrote. The row array is shared between both copies until the next changing write.
 */
#include "quarnel_world/model_mat/water_clip.hpp"

#include <cstring>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"

namespace quarnel_world::model_mat {

void WaterClips::set(uint32_t slot, glm::vec2 row) {
    if (slot == 0 || slot >= kClipSlots) return;
    if ((*rows)[slot] == row) return;
    // After extraction the render world's copy points to the same array. Cloning first leaves the
    // rows it uploads untouched; without a second holder the write happens in place.
    if (rows.use_count() > 1) rows = std::make_shared<std::vector<glm::vec2>>(*rows);
    (*rows)[slot] = row;
    ++version;
}

bool upload_water_clips(const WaterClips& clips, rig_palette::PaletteBuffer& light, std::optional<uint64_t>& last) {
    // The rows go up as raw bytes, so row n must start 8n bytes past the table's offset: row 3 at
    // byte 24.
    static_assert(sizeof(glm::vec2) == 8);
    // No mirrors: the key is the version alone.
    return rig_palette::upload_slot_table(clips.version, nullptr, &light, rig_palette::kWaterClipOffset,
                                          std::as_bytes(std::span(*clips.rows)), last);
}

namespace {
using engine::Local;
using engine::Option;
using engine::Res;

// Copies the clip rows into the render world when their version moved.
void extract_water_clips(Option<Res<engine::MainWorld>> mw, Option<Res<WaterClips>> mine, engine::Commands& cmds) {
    if (!mw || !(*mw)->world) return;
    const auto* clips = (*mw)->world->res<WaterClips>();
    if (!clips) return;
    // Copies the shared pointer and the version, not the 2048 rows. The first run inserts even at
    // version 0.
    if (!mine || (*mine)->version != clips->version) cmds.insert_resource(*clips);
}

// The shared light buffer is reached through the lighting's writer.
void upload_water_clips_system(Option<Res<WaterClips>> clips, Option<Res<rig_palette::SharedLightTarget>> target,
                               Local<std::optional<uint64_t>> last) {
    if (clips && target && (*target)->buffer) upload_water_clips(**clips, *(*target)->buffer, *last);
}
}  // namespace

void add_water_clips(engine::App& app) {
    using namespace engine;
    app.init_resource<WaterClips>();
    auto& listeners = app.world().init_resource<rig_palette::RigSlotListeners>();
    // Without this, the next model given the slot would start with the old waterline, and
    // classify_part would take it for a straddling one.
    listeners.on_free.push_back([](World& w, uint16_t slot) {
        if (auto* clips = w.res_mut<WaterClips>()) clips->set(slot, glm::vec2(0.0f));
    });
    SubApp* render = app.render_app();
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_water_clips>());
    render->add_systems(Render,
                        system<&upload_water_clips_system>("upload_water_clips").in_set(render::PrepareResources));
}

}  // namespace quarnel_world::model_mat
