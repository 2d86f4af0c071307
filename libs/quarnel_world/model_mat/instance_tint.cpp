#include "quarnel_world/model_mat/instance_tint.hpp"

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/schedule.hpp"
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
    render->add_systems(ExtractSchedule, system("extract_instance_tints", [](World& sub) {
                            const auto* mw = sub.res<MainWorld>();
                            if (!mw || !mw->world) return;
                            if (const auto* t = mw->world->res<InstanceTints>()) {
                                const auto* mine = sub.res<InstanceTints>();
                                if (!mine || mine->version != t->version) sub.insert_resource(*t);
                            }
                            if (const auto* m = mw->world->res<InstanceTintMirrors>()) sub.insert_resource(*m);
                        }));
    auto key = std::make_shared<std::optional<uint64_t>>();
    render->add_systems(Render, system("upload_instance_tints", [key](World& sub) {
                                    const auto* t = sub.res<InstanceTints>();
                                    if (!t) return;
                                    upload_instance_tints(*t, sub.res<InstanceTintMirrors>(),
                                                          sub.res_mut_untracked<mat::SharedLightBuffer>(), *key);
                                }).in_set(render::PrepareResources));
}

}  // namespace quarnel_world::model_mat
