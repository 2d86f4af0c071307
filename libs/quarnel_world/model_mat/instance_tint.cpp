#include "quarnel_world/model_mat/instance_tint.hpp"

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"

namespace quarnel_world::model_mat {

namespace mat = quarnel_assets::materials;

void InstanceTints::set(uint16_t slot, uint32_t word) {
    if (slot == 0 || slot >= kTintSlots) return;
    if ((*rows)[slot] == word) return;
    if (rows.use_count() > 1) rows = std::make_shared<std::vector<uint32_t>>(*rows);
    (*rows)[slot] = word;
    ++version;
}

bool upload_instance_tints(const InstanceTints& tints, const InstanceTintMirrors* mirrors, mat::SharedLightBuffer* shared,
                           std::optional<uint64_t>& key) {
    const uint64_t n = mirrors ? mirrors->buffers.size() : 0;
    const uint64_t k = tints.version ^ (n << 40);
    if (key == k) return false;
    key = k;
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(tints.rows->data()), tints.rows->size() * 4);
    if (shared) (void)shared->write(mat::LightRegion::RigTint, 0, bytes);
    if (mirrors)
        for (const auto& [name, buf] : mirrors->buffers)
            if (buf) buf->write(mat::region(mat::LightRegion::RigTint).offset, std::as_bytes(std::span(*tints.rows)));
    return true;
}

namespace {
using engine::Local;
using engine::Option;
using engine::Res;
using engine::ResMut;

// Copies the tint rows into the render world when their version moved, and the mirrors each frame.
void extract_instance_tints(Option<Res<engine::MainWorld>> mw, Option<Res<InstanceTints>> mine, engine::Commands& cmds) {
    if (!mw || !(*mw)->world) return;
    const engine::World& main = *(*mw)->world;
    if (const auto* t = main.res<InstanceTints>()) {
        if (!mine || (*mine)->version != t->version) cmds.insert_resource(*t);
    }
    if (const auto* m = main.res<InstanceTintMirrors>()) cmds.insert_resource(*m);
}

// The light buffer is written in place, not replaced: no change mark.
void upload_instance_tints_system(Option<Res<InstanceTints>> tints, Option<Res<InstanceTintMirrors>> mirrors,
                                  Option<ResMut<mat::SharedLightBuffer>> shared, Local<std::optional<uint64_t>> key) {
    if (!tints) return;
    upload_instance_tints(**tints, mirrors ? &**mirrors : nullptr,
                          shared ? &(*shared).bypass_change_detection() : nullptr, *key);
}
}  // namespace

void instance_tint_plugin(engine::App& app) {
    using namespace engine;
    app.init_resource<InstanceTints>();
    app.init_resource<InstanceTintMirrors>();
    auto& listeners = app.world().init_resource<rig_palette::RigSlotListeners>();
    listeners.on_free.push_back([](World& w, uint16_t slot) {
        if (auto* t = w.res_mut<InstanceTints>()) t->set(slot, 0);
    });
    SubApp* render = app.render_app();
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_instance_tints>());
    render->add_systems(Render,
                        system<&upload_instance_tints_system>("upload_instance_tints").in_set(render::PrepareResources));
}

}  // namespace quarnel_world::model_mat
