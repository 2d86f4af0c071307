/*
 * Hands out row numbers of a fixed table, writes the rows and gets them to the GPU from the render
 * world. An owner takes a slot, writes it with `set` and gives it back with `free`. During
 * extraction the table and its mirrors are copied into the render world, where the upload system
 * compares the version with its remembered key. Because the copy shares the row array, a write in
 * the main world must go through `set`, which separates the two and steps the version.
 */
#include "quarnel_world/mat_anim_table.hpp"

#include <cassert>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"

namespace quarnel_world::mat_anim_table {

void MatAnimTable::set(uint16_t slot, Row v) {
    if (slot == 0 || slot >= kSlots) return;
    const Row& have = (*rows)[slot];
    if (have.x == v.x && have.y == v.y && have.z == v.z && have.w == v.w) return;
    // A count above 1 means a copy of the table, such as the render world's, still reads this
    // array. Later writes find the new array unshared and go straight in, until the table is
    // copied again.
    if (rows.use_count() > 1) rows = std::make_shared<std::vector<Row>>(*rows);
    (*rows)[slot] = v;
    ++version;
}

bool MatAnimTable::free(uint16_t slot) {
    if (slot == 0 || slot >= kSlots || !held[slot]) {
        assert(!"material animation slot freed while not held");
        static bool warned = false;
        if (!warned) {
            warned = true;
            engine::log::warn(engine::log::Target{"quarnel_world::mat_anim_table"},
                              "material animation slot {} freed while not held; ignored", slot);
        }
        return false;
    }
    set(slot, Row(0.0f));
    held[slot] = false;
    free_slots.push_back(slot);
    return true;
}

// Fresh numbers start at 1, so row 0 is never handed out. After 2047 fresh slots `next` is 2048,
// and none is returned until one is freed.
std::optional<uint16_t> MatAnimTable::take_slot() {
    uint16_t s = 0;
    if (!free_slots.empty()) {
        s = free_slots.back();
        free_slots.pop_back();
    } else if (next < kSlots) {
        s = next++;
    } else {
        return std::nullopt;
    }
    held[s] = true;
    return s;
}

bool upload_mat_anim(const MatAnimTable& table, const MatAnimMirrors* mirrors, rig_palette::PaletteBuffer* shared,
                     std::optional<uint64_t>& key) {
    return rig_palette::upload_slot_table(table.version, mirrors ? &mirrors->buffers : nullptr, shared,
                                          rig_palette::kMatAnimOffset, std::as_bytes(std::span<const Row>(*table.rows)), key);
}

namespace {

// The copy shares the rows; the main world's next write copies them first. It is inserted into
// the render world whether or not it is there yet, so the system keeps the whole world.
void extract_mat_anim(engine::World& sub) {
    const auto* mw = sub.res<engine::MainWorld>();
    if (!mw || !mw->world) return;
    if (const auto* t = mw->world->res<MatAnimTable>()) sub.insert_resource(*t);
    if (const auto* m = mw->world->res<MatAnimMirrors>()) sub.insert_resource(*m);
}

// The key of the rows last written is the system's own.
void upload_mat_anim_rows(engine::Option<engine::Res<MatAnimTable>> table,
                          engine::Option<engine::Res<MatAnimMirrors>> mirrors,
                          engine::Option<engine::Res<rig_palette::SharedLightTarget>> target,
                          engine::Local<std::optional<uint64_t>> key) {
    if (!table) return;
    upload_mat_anim(**table, mirrors ? &**mirrors : nullptr, target ? (*target)->buffer.get() : nullptr, *key);
}

}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    app.init_resource<MatAnimTable>();
    app.init_resource<MatAnimMirrors>();
    SubApp* render = app.render_app();
    // The table exists by now, so code that takes slots also works in an application that has no
    // render world.
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_mat_anim>());
    render->add_systems(Render, system<&upload_mat_anim_rows>("upload_mat_anim").in_set(render::PrepareResources));
}

}  // namespace quarnel_world::mat_anim_table
