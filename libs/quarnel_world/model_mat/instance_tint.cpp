/*
 * Keeps the tint table in the main world and brings it to the GPU in two steps: extraction copies
 * the resource when its version moved, then the upload writes the rows to the shared buffer and
 * the mirrors. The copy shares the row array, which is why set must not write into an array that
 * someone else holds.
 */
#include "quarnel_world/model_mat/instance_tint.hpp"

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"

namespace quarnel_world::model_mat {

// The highest usable slot is 2047.
void InstanceTints::set(uint16_t slot, uint32_t word) {
    if (slot == 0 || slot >= kTintSlots) return;
    if ((*rows)[slot] == word) return;
    // The render world may still hold these rows, so the write goes to a fresh copy and the
    // extracted table stays as it was.
    if (rows.use_count() > 1) rows = std::make_shared<std::vector<uint32_t>>(*rows);
    (*rows)[slot] = word;
    // Extraction and upload both compare this number, so a row changed without it would not reach
    // the GPU.
    ++version;
}

bool upload_instance_tints(const InstanceTints& tints, const InstanceTintMirrors* mirrors,
                           rig_palette::PaletteBuffer* shared, std::optional<uint64_t>& key) {
    return rig_palette::upload_slot_table(tints.version, mirrors ? &mirrors->buffers : nullptr, shared,
                                          rig_palette::kRigTintOffset, std::as_bytes(std::span(*tints.rows)), key);
}

namespace {
using engine::Local;
using engine::Option;
using engine::Res;

// Copies the tint rows into the render world when their version moved, and the mirrors each frame.
void extract_instance_tints(Option<Res<engine::MainWorld>> mw, Option<Res<InstanceTints>> mine, engine::Commands& cmds) {
    if (!mw || !(*mw)->world) return;
    const engine::World& main = *(*mw)->world;
    if (const auto* t = main.res<InstanceTints>()) {
        // The missing-resource test matters at the start, when the first table still has version
        // 0.
        if (!mine || (*mine)->version != t->version) cmds.insert_resource(*t);
    }
    if (const auto* m = main.res<InstanceTintMirrors>()) cmds.insert_resource(*m);
}

// The shared light buffer is reached through the lighting's writer.
void upload_instance_tints_system(Option<Res<InstanceTints>> tints, Option<Res<InstanceTintMirrors>> mirrors,
                                  Option<Res<rig_palette::SharedLightTarget>> target, Local<std::optional<uint64_t>> key) {
    if (!tints) return;
    upload_instance_tints(**tints, mirrors ? &**mirrors : nullptr, target ? (*target)->buffer.get() : nullptr, *key);
}
}  // namespace

void instance_tint_plugin(engine::App& app) {
    using namespace engine;
    app.init_resource<InstanceTints>();
    app.init_resource<InstanceTintMirrors>();
    auto& listeners = app.world().init_resource<rig_palette::RigSlotListeners>();
    // Clears the tint when a slot is freed, so the next unit given that slot does not inherit the
    // colour.
    listeners.on_free.push_back([](World& w, uint16_t slot) {
        if (auto* t = w.res_mut<InstanceTints>()) t->set(slot, 0);
    });
    SubApp* render = app.render_app();
    // Without a render app the tints can still be set and read; they are just not uploaded.
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_instance_tints>());
    render->add_systems(Render,
                        system<&upload_instance_tints_system>("upload_instance_tints").in_set(render::PrepareResources));
}

}  // namespace quarnel_world::model_mat
