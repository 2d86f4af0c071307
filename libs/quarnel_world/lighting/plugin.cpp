/*
 * Turns clock, camera place, weather and water state into the frame's lighting and carries it to
 * the GPU. In Update, update_time_lighting composes GameLighting and apply_sky_backdrop takes its
 * fog colour. In PostUpdate, build_light_data packs that lighting and the chosen point lights into
 * GameLightData, and publish_probes refreshes the probe extract. The render world then copies both
 * in extract_light and writes them into the one SharedLight buffer, which LightingPlugin::finish
 * creates and which the palette writers also reach through RegionWriter.
 */
#include "quarnel_world/lighting/plugin.hpp"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/liquid.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::lighting {

namespace {

using namespace engine;
namespace mat = quarnel_assets::materials;

const log::Target kLog{"quarnel_world::lighting"};

std::optional<std::string> read_fog_dump() { return quarnel_world::switches::fog_dump.var(); }
std::optional<std::string> read_light_dump() { return quarnel_world::switches::light_dump.var(); }
std::optional<std::string> read_points_dump() { return quarnel_world::switches::points_dump.var(); }
const env::Once<std::optional<std::string>> kFogDump(&read_fog_dump);
const env::Once<std::optional<std::string>> kLightDump(&read_light_dump);
const env::Once<std::optional<std::string>> kPointsDump(&read_points_dump);

// Rounds to the nearest integer with halves away from zero, so 0.5 becomes 127.5 and then 128.
// Nothing is clamped: a channel of 2.0 prints as 510.
std::array<int, 3> bytes_of(glm::vec3 c) {
    return {int(std::lround(c.r * 255.0f)), int(std::lround(c.g * 255.0f)), int(std::lround(c.b * 255.0f))};
}
std::string triple(std::array<int, 3> v) { return fmt::format("[{}, {}, {}]", v[0], v[1], v[2]); }
std::string triple(const std::array<float, 3>& v) {
    return fmt::format("[{}, {}, {}]", quarnel_bytes::debug_float(v[0]), quarnel_bytes::debug_float(v[1]),
                       quarnel_bytes::debug_float(v[2]));
}

const char* submersion_name(Submersion s) {
    switch (s) {
        case Submersion::Dry: return "Dry";
        case Submersion::Water: return "Water";
        case Submersion::Ocean: return "Ocean";
        case Submersion::Magma: return "Magma";
        case Submersion::Slime: return "Slime";
    }
    return "Dry";
}

// Moves a point from the engine's axes, where y is up, to the game's, where the third component is
// up: (1, 2, 3) becomes (-3, -1, 2).
glm::vec3 to_game(glm::vec3 e) { return {-e.z, -e.x, e.y}; }

// The last second and minute that printed a line. Both start empty, and an empty optional differs
// from any value, so the first run with a dump switched on prints at once.
struct DumpMarks {
    std::optional<int64_t> fog_second;
    std::optional<uint32_t> light_minute;
};

void update_time_lighting(Res<WorldTime> time, Option<Res<LightSampler>> sampler, Res<dev_state::DebugState> debug,
                          Query<const GlobalTransform&, With<view::WorldCamera>> cameras,
                          Option<Res<terrain::CurrentMap>> map, liquid::EyeLiquid eye, Res<view::Viewer> viewer,
                          Option<Res<weather::WeatherState>> weather, Res<view::ViewDistance> distance, Res<FrameTime> clock,
                          Res<wmo_portal::CameraWmoFog> camera_fog, ResMut<WmoCrossfade> crossfade,
                          ResMut<GameClock> game_clock, ResMut<GameLighting> lighting, Local<DumpMarks> marks) {
    const ClockReading c = read_clock(*time, debug->lighting.live_clock, debug->lighting.minute);
    game_clock.set_if_neq(GameClock{c.minute, c.source});

    // The default position stands unless there is exactly one world camera; with none or several,
    // no camera is picked.
    glm::vec3 position = kDefaultGamePosition;
    if (cameras.count() == 1)
        if (auto one = cameras.single()) position = to_game(std::get<0>(*one).translation());
    const uint32_t map_id = map ? (*map)->id : 0;
    const Submersion sub = eye.submersion();
    const float eye_z = eye.eye_z();
    const float storm = storm_weight(weather ? std::optional<float>((*weather)->overcast) : std::nullopt);

    // Without a LightSampler, as after a failed catalog load, the catalog pointer is null and
    // sample_atmosphere has to answer without it.
    const Atmosphere a = sample_atmosphere(sampler ? (*sampler)->catalog.get() : nullptr, map_id, position, c.minute,
                                           sub, viewer->ghost, storm);
    LightingInputs in{c, scene_fog(a, distance->far_clip), {}, ocean_factors(sub, eye_z), storm};
    // Interior fog starts equal to the scene fog and keeps that value under any liquid. Only a dry
    // eye runs the crossfade, so its state does not advance while the eye is submerged.
    in.interior = in.scene;
    if (sub == Submersion::Dry)
        in.interior = crossfade_fog(crossfade.edit(), camera_fog->target, clock->delta_secs(), distance->far_clip, in.scene);
    lighting.set_if_neq(compose_lighting(a, in));

    // Read back after the write, so both dumps below print the values that other systems will see
    // this frame.
    const GameLighting& l = lighting.get();
    if (auto v = kFogDump.get()) {
        const int64_t second = int64_t(clock->elapsed_secs_f64());
        // Compares whole seconds rather than elapsed time: after a line at 12.98 the next may come
        // at 13.01, because 12 became 13.
        if (*v == "frame" || marks->fog_second != second) {
            marks->fog_second = second;
            std::fprintf(stderr, "[fog] t %.2f target %s scene %s %.0f/%.0f interior %s %.0f/%.0f\n",
                         crossfade.get().weight, wmo_portal::fog_target_text(camera_fog->target).c_str(),
                         triple(bytes_of(l.fog_color)).c_str(), l.fog_start, l.fog_end,
                         triple(bytes_of(l.wmo_fog_color)).c_str(), l.wmo_fog_start, l.wmo_fog_end);
        }
    }
    // Outside "frame" mode a line comes only when the game minute changes, so a clock held at one
    // minute prints once.
    if (auto v = kLightDump.get(); v && (*v == "frame" || marks->light_minute != c.minute)) {
        marks->light_minute = c.minute;
        std::fprintf(stderr,
                     "[light] map %u at (%.1f, %.1f, %.1f) minute %u (%s) ambient %s diffuse %s spec %s sun_dir "
                     "[%.3f, %.3f, %.3f] fog %s start/end %.0f/%.0f submersion %s eye_z %.1f ocean_fac %.4f/%.4f\n",
                     map_id, position.x, position.y, position.z, c.minute, clock_source_name(c.source),
                     triple(bytes_of(l.ambient)).c_str(), triple(bytes_of(l.diffuse)).c_str(),
                     triple(bytes_of(l.specular)).c_str(), l.sun_dir.x, l.sun_dir.y, l.sun_dir.z,
                     triple(bytes_of(l.fog_color)).c_str(), l.fog_start, l.fog_end, submersion_name(sub), eye_z,
                     in.ocean.first, in.ocean.second);
    }
}

// The world cameras clear to the backdrop (cameras drawing over others, without a clear, keep
// theirs); a camera is written only when its colour differs.
void apply_sky_backdrop(Option<Res<GameLighting>> lighting, ResMut<SkyBackdrop> backdrop,
                        Query<Mut<Camera>, With<view::WorldCamera>> cameras, Local<std::optional<glm::vec3>> applied) {
    if (!lighting) return;
    const glm::vec3 fog = (*lighting)->fog_color;
    // The backdrop is rewritten only when the fog colour moves away from the last one applied
    // here. A colour set on the backdrop elsewhere therefore lasts until the next fog change.
    if (!*applied || **applied != fog) {
        *applied = fog;
        backdrop.edit().color = glm::vec4(fog, 1.0f);
    }
    // Cameras follow the backdrop resource and not the fog directly, so a backdrop colour set
    // elsewhere reaches them too.
    const glm::vec4 colour = backdrop.get().color;
    for (auto [camera] : cameras)
        if (camera->clear && *camera->clear != colour) camera.edit().clear = colour;
}

struct LightMarks {
    std::optional<double> points_at, rows_at;
};

// Due when the dump is on and a second has passed since the last line ("frame": every frame).
bool dump_due(const std::optional<std::string>& v, std::optional<double>& last, double now) {
    if (!v) return false;
    // The mark moves only when a line is due. After one at 10.0, a call at 10.9 is refused and one
    // at 11.2 passes and sets the mark to 11.2, so lines lie at least a second apart.
    if (*v != "frame" && last && now - *last < 1.0) return false;
    last = now;
    return true;
}

void build_light_data(Res<GameLighting> lighting, Res<dev_state::DebugState> debug, Res<view::ViewDistance> distance,
                      Query<const GlobalTransform&, With<view::WorldCamera>> cameras,
                      Query<const global_light::WorldPointLight&, const GlobalTransform&, Opt<const global_light::LightRooms>> lights,
                      Query<const wmo_portal::WmoPortalInstance&> portals, Res<FrameTime> clock,
                      ResMut<global_light::GameLightData> data, Local<LightMarks> marks) {
    using namespace global_light;
    // Stays in engine axes, unlike the position in update_time_lighting, because the light
    // translations it is measured against are in engine axes as well. Without a single world
    // camera it is the origin.
    glm::vec3 camera(0.0f);
    if (cameras.count() == 1)
        if (auto one = cameras.single()) camera = std::get<0>(*one).translation();
    std::vector<PointCandidate> candidates;
    for (auto [light, at, rooms] : lights) {
        // A light tied to rooms must pass rooms_admit against the visible set of its building, or
        // against null when that building has no portal instance. Lights without rooms are
        // candidates unconditionally.
        if (rooms) {
            auto inst = portals.get(rooms->wmo);
            if (!rooms_admit(*rooms, inst ? &std::get<0>(*inst).visible : nullptr)) continue;
        }
        candidates.push_back({at.translation(), light});
    }
    const auto points = select_points(camera, candidates);
    const double now = clock->elapsed_secs_f64();
    if (dump_due(kPointsDump.get(), marks->points_at, now)) {
        // Snaps a coordinate to the middle of its 33.33-wide grid cell: 10 gives (10 + 17066.666)
        // / 33.333332 = 512.3, floored to 512, and 512.5 cells less the offset is about 16.67.
        auto centre = [](float c) { return (std::floor((c + 17066.666f) / 33.333332f) + 0.5f) * 33.333332f - 17066.666f; };
        const float cx = centre(camera.x), cz = centre(camera.z);
        size_t in_chunk = 0, in_sphere = 0;
        for (const auto& p : points) {
            // The box reaches 33.57 either way from the cell's middle, about 16.9 beyond the
            // cell's own edge, so lights in neighbouring cells are counted too.
            if (std::fabs(p.position.x - cx) <= 33.570168f && std::fabs(p.position.z - cz) <= 33.570168f) ++in_chunk;
            if (p.distance2 < 48.0f * 48.0f) ++in_sphere;
        }
        std::fprintf(stderr, "[points] %zu packed, cam [%.1f, %.1f, %.1f] — this chunk's candidates: %zu (was %zu at the 48 yd sphere), 3 slots\n",
                     points.size(), camera.x, camera.y, camera.z, in_chunk, in_sphere);
        for (size_t i = 0; i < points.size() && i < 8; ++i) {
            const auto& p = points[i];
            std::fprintf(stderr, "  d %6.2f  at [%8.2f,%7.2f,%8.2f]  rgb [%.3f,%.3f,%.3f]\n", std::sqrt(p.distance2),
                         p.position.x, p.position.y, p.position.z, p.color.r, p.color.g, p.color.b);
        }
    }
    // Runs before the record is rebuilt, so the rows printed are those of the previous build.
    if (dump_due(kLightDump.get(), marks->rows_at, now)) std::fputs(rows_dump(data.get()).c_str(), stderr);
    // build_record also receives the current record, and the result is stored only if it differs.
    // That keeps the changed tick still on idle frames, which is what extract_light compares to
    // skip its copy.
    data.set_if_neq(build_record(data.get(), *lighting, !debug->lighting.fog_off, distance->far_clip, points));
}

void publish_probes(ResMut<prop_probes::PropProbes> table, ResMut<prop_probes::PropProbeExtract> extract) {
    // Read through get() first so an idle table marks nothing.
    if (extract.get().generation == table.get().generation) return;
    prop_probes::publish_prop_probes(table.edit(), extract.edit());
}

// The main world's record and probe extract, copied into the render world when they changed.
struct ExtractTicks {
    std::optional<Tick> data, probes;
};

void extract_light(World& render) {
    auto* mw = render.res<MainWorld>();
    if (!mw || !mw->world) return;
    auto& ticks = render.init_resource<ExtractTicks>();
    World& main = *mw->world;
    if (const auto* d = main.res<global_light::GameLightData>()) {
        const Tick t = main.res_changed_tick<global_light::GameLightData>();
        // The second test covers a render world that lacks the record although the tick was
        // already seen.
        if (ticks.data != t || !render.has_resource<global_light::GameLightData>()) {
            ticks.data = t;
            render.insert_resource(*d);
        }
    }
    // The extract is inserted on each run that finds one; the generation kept in UploadedProbes
    // goes with it to the upload step.
    if (const auto* e = main.res<prop_probes::PropProbeExtract>()) render.insert_resource(*e);
    // finish normally puts the buffer in both worlds. This fills the render world when only the
    // main world holds it, and leaves an existing one alone.
    if (const auto* s = main.res<global_light::SharedLight>(); s && !render.has_resource<global_light::SharedLight>())
        render.insert_resource(*s);
}

void upload_light(World& render) {
    const auto* s = render.res<global_light::SharedLight>();
    const auto* d = render.res<global_light::GameLightData>();
    if (!s || !s->buffer || !d) return;
    // The rows go out as one byte run covering the regions from Prefix to Points, so rows must
    // hold at least kDataBytes. The write happens on every run, changed or not, so a failed one is
    // only logged and the next run writes again.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(d->rows.data()), global_light::kDataBytes);
    if (auto w = s->buffer->write_through(mat::LightRegion::Prefix, mat::LightRegion::Points, bytes); !w)
        log::warn(kLog, "light buffer: {}", w.error().to_string());
}

struct UploadedProbes {
    std::optional<uint64_t> generation;
};

void upload_probes(World& render) {
    const auto* s = render.res<global_light::SharedLight>();
    const auto* e = render.res<prop_probes::PropProbeExtract>();
    if (!s || !s->buffer || !e) return;
    auto& up = render.init_resource<UploadedProbes>();
    prop_probes::upload_prop_probes(*e, up.generation, [&](uint64_t offset, std::span<const uint8_t> bytes) {
        // Offsets arrive counted from the start of the whole buffer, while write wants them
        // relative to the region. If the region began at 4096, an offset of 4160 would become 64.
        const uint64_t region = mat::region(mat::LightRegion::PropProbes).offset;
        if (auto w = s->buffer->write(mat::LightRegion::PropProbes, offset - region, bytes); !w)
            log::warn(kLog, "probe upload: {}", w.error().to_string());
    });
}

// The rig, tint and material-animation writers reach the same buffer through their target, by
// absolute offsets; each write goes to the region holding it.
struct RegionWriter final : rig_palette::PaletteBuffer {
    std::shared_ptr<mat::SharedLightBuffer> buffer;
    void write(size_t offset, std::span<const std::byte> bytes) override {
        for (size_t r = 0; r < mat::kLightRegions.size(); ++r) {
            const auto& span = mat::kLightRegions[r];
            // Ranges are half open, so an offset equal to a region's end belongs to the next one.
            // The region is picked by the first byte alone and the span is not split, so a caller
            // must keep each write inside one region.
            if (offset < span.offset || offset >= span.offset + span.size) continue;
            // The table index is cast straight to the region's enumerator, so kLightRegions must
            // keep the order of LightRegion.
            auto w = buffer->write(mat::LightRegion(r), offset - span.offset,
                                   {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            if (!w) log::warn(kLog, "light buffer: {}", w.error().to_string());
            return;
        }
    }
};

}  // namespace

// Seeds GameLighting at startup so that there is a usable value before the first Update. Without
// an asset chain it returns early and the default made in build stays.
void setup_lighting(World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    Atmosphere noon = Atmosphere::neutral();
    auto catalog = LightCatalog::load(*assets->chain);
    if (!catalog) {
        log::warn(kLog, "Light.dbc unavailable, using neutral daytime lighting: {}", catalog.error().to_string());
    } else {
        // Sampled before the catalog is moved into the shared pointer below; after that move the
        // local one must not be read.
        noon = catalog->sample_blended(0, {kDefaultGamePosition.x, kDefaultGamePosition.y, kDefaultGamePosition.z}, 1440,
                                       false, Submersion::Dry, false);
        world.insert_resource(LightSampler{std::make_shared<const LightCatalog>(std::move(*catalog))});
    }
    log::info(kLog, "Elwynn noon lighting from Light.dbc: sun diffuse {}, ambient {}", triple(noon.diffuse),
              triple(noon.ambient));
    const float far = world.res<view::ViewDistance>() ? world.res<view::ViewDistance>()->far_clip : 350.0f;
    LightingInputs in{{720, 720.0f, 0.5, ClockSource::Fallback}, scene_fog(noon, far), {}, {1.0f, 1.0f}, 0.0f};
    in.interior = in.scene;
    world.insert_resource(compose_lighting(noon, in));
}

void LightingPlugin::build(App& app) {
    // Whatever sits in LightingConsumeSet, the interior classification among it, runs after this
    // frame's lighting has been resolved.
    app.configure_sets(Update, sets({LightingConsumeSet}).after(LightingResolveSet));
    app.init_resource<GameLighting>();
    app.init_resource<prop_probes::PropProbes>();
    app.init_resource<GameClock>();
    app.init_resource<WorldTime>();
    app.init_resource<WmoCrossfade>();
    app.init_resource<SkyBackdrop>();
    app.init_resource<wmo_portal::CameraWmoFog>();
    prop_probes::install_slot_hooks(app.world());
    app.add_systems(Startup, system<&setup_lighting>().after(quarnel_assets::AssetSet));
    // Chained so that the backdrop takes the fog colour composed in the same frame. The pair waits
    // for weather, the net stage and the submersion verdict, so that it reads their results from
    // this frame.
    app.add_systems(Update, group(system<&update_time_lighting>(),
                                  system<&apply_sky_backdrop>())
                                .chain()
                                .in_set(LightingResolveSet)
                                .after(WeatherTick)
                                .after(schedule::WorldStage::Net)
                                .after(SubmersionVerdict));
    global_light::register_light_buffer(app);
}

// Creates the shared buffer once the render device exists. Without a render app, a device or a
// successful creation nothing is inserted, and the extract and upload systems then return early or
// skip the buffer.
void LightingPlugin::finish(App& app) {
    SubApp* render = app.render_app();
    if (!render || app.world().has_resource<global_light::SharedLight>()) return;
    auto* device = render->world().res_mut<render::RenderDevice>();
    if (!device) return;
    auto buffer = mat::SharedLightBuffer::create(device->device);
    if (!buffer) {
        log::warn(kLog, "{}", buffer.error().to_string());
        return;
    }
    // Both worlds hold the same object through the shared pointer. MaterialSharedStorage below
    // keeps only a bare address taken from it, so this buffer must not be replaced while materials
    // still bind it.
    global_light::SharedLight shared{std::make_shared<mat::SharedLightBuffer>(std::move(*buffer))};
    app.world().insert_resource(shared);
    render->world().insert_resource(shared);
    // Model materials key on the buffer they bind: the first (and only) buffer of the run.
    if (!app.world().has_resource<model_mat::LightBinding>()) app.world().insert_resource(model_mat::LightBinding{1});
    // Every extended material (terrain, models, liquids) binds the world's light buffer.
    if (!render->world().has_resource<render::MaterialSharedStorage>())
        render->world().insert_resource(render::MaterialSharedStorage{&shared.buffer->buffer()});
    // A target that is already present is kept; otherwise the writer shares ownership of the
    // buffer, so its writes cannot outlive it.
    if (!render->world().has_resource<rig_palette::SharedLightTarget>()) {
        auto writer = std::make_shared<RegionWriter>();
        writer->buffer = shared.buffer;
        render->world().insert_resource(rig_palette::SharedLightTarget{writer});
    }
}

void global_light::register_light_buffer(App& app) {
    app.init_resource<GameLightData>();
    app.init_resource<prop_probes::PropProbeExtract>();
    // Light and camera positions come from GlobalTransform, so the record waits for propagation;
    // earlier it would pack the positions of the frame before.
    app.add_systems(PostUpdate, system<&build_light_data>().after(engine::labels::TransformPropagate));
    app.add_systems(PostUpdate, system<&publish_probes>("publish_prop_probes"));
    SubApp* render = app.render_app();
    // The main-world resources and systems above are registered even without a render app; only
    // the copy and the uploads need one.
    if (!render) return;
    render->add_systems(ExtractSchedule, system<&extract_light>());
    render->add_systems(Render, system<&upload_light>().in_set(render::PrepareResources));
    render->add_systems(Render, system<&upload_probes>("upload_prop_probes").in_set(render::PrepareResources));
}

}  // namespace quarnel_world::lighting
