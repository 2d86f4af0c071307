// The overlays over 200 units near the player, one frame each, CPU time per frame: the name labels
// (a steady frame, where every label is kept, and a frame after a glyph-sheet reset, where every
// label and mesh is rebuilt), the health plates (selection, placement and the interface pool's
// synchronisation), the chat bubbles (one live bubble per unit) and the floating combat texts (one
// live text per unit). Each is reported beside
// the text engine laying out the same strings alone, in the same run: the counter "x_text" is the
// overlay's time per frame as a multiple of that layout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/chat_bubble/drive.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/game/nameplates/drive.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/game/nameplates/name_mesh.hpp"
#include "quarnel_app/game/nameplates/place.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/vplates/drive.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

namespace np = quarnel_app::nameplates;
namespace qnet = quarnel_app::net;
namespace te = quarnel_app::ui_text::engine;
namespace layout = quarnel_app::ui_text::layout;

// The crowd is laid out 20 to a row, so 200 units make ten rows, and even indices are players
// while odd ones are creatures: 100 of each. A larger count adds rows farther ahead of the player,
// one yard apiece, and so moves towards the 20-yard limit that the placement keeps to.
constexpr int kUnits = 200;
// Must differ from the crowd's own guids, which start at 0x100 for players and carry high bits for
// creatures.
constexpr uint64_t kSelfGuid = 0x1;
// Must not be greater than the number of entries in kTitles, because titles are looked up at entry
// - 1 with no range check.
constexpr uint32_t kCreatureEntries = 8;  // a crowd of eight kinds of creature: labels share meshes
constexpr float kPlateFont = 12.0f;       // the plates' name text

// Indexed by creature entry minus one: entry 1 is the Bridge Keeper and entry 8 the Trainer.
const char* const kTitles[] = {"Bridge Keeper", "Innkeeper", "Weapon Merchant", "Guard", "Stable Master",
                               "Flight Master", "Banker", "Trainer"};

// Packs the entry above the low 24 bits and the serial into them, so two creatures of one kind
// still get different guids. Entry 1 with serial 1 gives 0xF130000001000001. The serial must stay
// non-negative and below 2^24, or its bits would run into the entry.
uint64_t creature_guid(uint32_t entry, int serial) {
    return 0xF130000000000000ull | (uint64_t(entry) << 24) | uint64_t(serial);
}

// 200 units in front of the player, all within plate reach: half players, half creatures.
struct Crowd {
    // Declared before `images` and `w`, and so destroyed after them. The glyph atlas kept in `w`
    // is started from this chain and from `images`, so the order of these three members should
    // stay.
    quarnel_fixtures::MemoryChain chain;
    // Belongs to the text engine's start and is not a resource of `w`. A benchmark whose overlay
    // needs image assets in the world has to add them itself, as BM_Bubbles does.
    engine::Assets<engine::Image> images;
    engine::World w;
    // Index i means the same unit here and in `label_lines`, `guids`, `plate_names`, `hit_texts`
    // and `said_lines`. The constructor's loop pushes to all of them once per unit, and the
    // benchmarks rely on that when they pair a text with an entity or a guid.
    std::vector<engine::Entity> units;
    // The strings each overlay draws, for the text engine alone.
    std::vector<std::vector<std::string>> label_lines;
    std::vector<uint64_t> guids;
    std::vector<std::string> plate_names, hit_texts, said_lines;

    // Fills the world by hand with the resources and entities the overlay functions work on, since
    // no App runs here. The names are gathered in a local cache and handed to the world only at
    // the end, once every unit has been added to it.
    Crowd() {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        // The start can yield nothing. The world then has no UiFontAtlas, atlas() returns null,
        // and time_frames skips the benchmark instead of timing it.
        auto atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1.0f, images);
        if (atlas) w.insert_resource(std::move(*atlas));
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(engine::Assets<engine::StandardMaterial>{});
        w.insert_resource(np::Nameplates{});
        np::NameConfig config;
        config.npc = true;
        w.insert_resource(config);
        w.insert_resource(np::RiderAnchors{});
        w.insert_resource(np::NameAnchorTrace{});
        w.insert_resource(quarnel_app::target::Selection{});
        // No frame function here advances this clock, so every iteration sees the same moment. The
        // combat text and bubble benchmarks move it on once, before timing, and their texts
        // therefore stay at one point of their lives however many iterations run.
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(quarnel_app::ui_pass::UiQuads{});
        w.insert_resource(quarnel_app::combat_text::WorldTexts{});
        w.insert_resource(quarnel_app::combat_text::FloatTextPass{});
        w.init_resource<quarnel_app::vplates::VPlates>();
        w.init_resource<quarnel_app::vplates::PlateHover>();
        w.init_resource<quarnel_app::vplates::PlateClicks>();

        engine::platform::Window window;
        // The same 16:9 shape as the camera's projection below; change the two together.
        window.physical = {1920, 1080};
        w.spawn(std::move(window), engine::platform::PrimaryWindow{});
        // The eye stands behind and above the player at the origin and looks down the crowd. The
        // rows lie at z from -5 to -14, which is 9 to 18 yards in front of it along z.
        engine::Transform eye = engine::Transform::looking_at({0, 3, 4}, {0, 1, -10}, {0, 1, 0});
        engine::Projection projection;
        projection.p = engine::Perspective{0.9f, 16.0f / 9.0f, 0.1f, 1000.0f};
        // The global transform is computed here from the local one, because the timed frames call
        // only the overlay functions and not a whole application update.
        w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{}, projection, eye, engine::GlobalTransform::from(eye));

        quarnel_app::names::NameCache names;
        for (uint32_t e = 1; e <= kCreatureEntries; ++e)
            names.insert_creature(e, quarnel_app::names::CreatureRecord{fmt::format("Creature {}", e), kTitles[e - 1]});
        // Health, maximum health, level, faction template, unit flags.
        const std::vector<std::pair<uint16_t, uint32_t>> fields{{22, 50}, {28, 100}, {34, 60}, {35, 14}, {46, 0}};
        // The player's own entity stands at the origin, from which the crowd's distances are
        // counted. It shares the units' field values but is not in `units` or the string lists.
        w.spawn(qnet::SelfPlayer{}, qnet::Embodied{}, qnet::NetEntity{qnet::EntityKind::Player, std::nullopt, 1.0f}, qnet::Guid{kSelfGuid},
                engine::Transform{}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)});
        names.insert_player(kSelfGuid, "Me", std::nullopt);
        for (int i = 0; i < kUnits; ++i) {
            const bool player = i % 2 == 0;
            // i / 2 numbers the creatures 0 to 99, and the remainder walks them through the
            // entries: i = 1 gives entry 1, i = 15 gives entry 8, and i = 17 is back at entry 1.
            // Entries 1 to 4 occur 13 times and the others 12 times. The value is computed for
            // players too, but not used for them.
            const uint32_t entry = 1 + uint32_t(i / 2) % kCreatureEntries;
            const uint64_t guid = player ? 0x100 + uint64_t(i) : creature_guid(entry, i);
            // Has to be spelled exactly as the name put in the cache for this entry, because the
            // text engine's baseline lays out this string and not the cached one.
            std::string name = player ? fmt::format("Traveller{:03}", i) : fmt::format("Creature {}", entry);
            if (player) names.insert_player(guid, name, std::nullopt);
            // 20 columns 0.7 yards apart, 10 rows from 5 to 14 yards ahead: all within 20 yards.
            const auto at = engine::Transform::from_xyz(-6.65f + 0.7f * float(i % 20), 0.0f, -5.0f - float(i / 20));
            // A unit's column has the same parity as its index, so columns of players and of
            // creatures alternate. Unit 0 stands at x = -6.65 and unit 19 at x = 6.65, which
            // centres each row on the player.
            units.push_back(w.spawn(qnet::NetEntity{player ? qnet::EntityKind::Player : qnet::EntityKind::Unit, std::nullopt, 1.0f},
                                    qnet::Guid{guid}, at, engine::GlobalTransform::from(at),
                                    qnet::ObjectStore{qnet::ObjectFields::from_pairs(fields)},
                                    quarnel_app::entities::equipment::OverheadFallback{1.6f}));
            // A player's label is one line, a creature's is its name and its title in angle
            // brackets. Flattened, that is 100 + 200 = 300 strings for the baseline.
            label_lines.push_back(player ? std::vector<std::string>{name}
                                         : std::vector<std::string>{name, fmt::format("<{}>", kTitles[entry - 1])});
            plate_names.push_back(name);
            guids.push_back(guid);
            said_lines.push_back(fmt::format("{} says the road east is clear now, the patrols went back", name));
            // Gives every unit a different number, from 100 for unit 0 to 7463 for unit 199. The
            // first 25 have three digits and the rest four.
            hit_texts.push_back(std::to_string(100 + 37 * i));
        }
        w.insert_resource(std::move(names));
    }

    // Null when the text engine did not start. The pointer leads into the world, so it is good
    // only while that resource stays in place.
    te::gpu::UiFontAtlas* atlas() { return w.res_mut<te::gpu::UiFontAtlas>(); }
};

// The text engine alone: every string laid out once on one line at the overlay's font height.
void lay_out_alone(te::gpu::UiFontAtlas& atlas, const std::vector<std::string>& strings, float height) {
    layout::FontSpec font;
    font.size = height;
    // Taken once for the whole pass and held until return, so the baseline pays for a single lock
    // and not one per string.
    auto engine = atlas.lock();
    for (const std::string& s : strings) {
        auto quads = layout::layout_text_quads_inner(*engine, s, layout::Box{}, {1, 1, 1, 1},
                                                     quarnel_ui::justify::Horizontal::Center,
                                                     quarnel_ui::justify::Vertical::Middle, 0, font, false, nullptr);
        // Keeps the optimiser from dropping a layout whose result nobody reads.
        benchmark::DoNotOptimize(quads.data());
    }
}

// Joins the units' lines in order, since lay_out_alone takes one string per line.
std::vector<std::string> flat(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// Seconds per call of `f`, the best of a few rounds of many calls (cells warm).
double seconds_per_call(const std::function<void()>& f) {
    // Larger than any real time, so the first round always replaces it.
    double best = 1e30;
    // Each round averages 20 calls and the smallest of the five averages wins, so a round
    // disturbed by other work on the machine does not inflate the baseline.
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        constexpr int kCalls = 20;
        for (int i = 0; i < kCalls; ++i) f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls);
    }
    return best;
}

// Times `frame` in the benchmark loop and reports milliseconds per frame and the multiple of the
// text engine laying out `strings` at `height` alone.
void time_frames(benchmark::State& state, Crowd& crowd, const std::function<void()>& frame,
                 const std::vector<std::string>& strings, float height) {
    // Fetched before the warm frame and used after it, so `frame` must not replace the UiFontAtlas
    // resource.
    auto* atlas = crowd.atlas();
    if (!atlas) {
        state.SkipWithError("no glyph sheet over the fixture fonts");
        return;
    }
    frame();  // warm: meshes, cells and materials exist before timing
    // Measured after the warm frame and before the loop, so none of its time falls into the
    // overlay's figure.
    const double alone = seconds_per_call([&] { lay_out_alone(*atlas, strings, height); });
    // The clock is read here as well as by the library because the ratio below needs the time as a
    // number. The iteration count is read after the loop has finished.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double per_frame =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    state.counters["ms_frame"] = per_frame * 1e3;
    state.counters["ms_text"] = alone * 1e3;
    // A frame of 2 ms over a layout of 0.5 ms reports 4. Both times cover the same strings, so the
    // figure is the overlay's whole cost in units of bare text layout.
    state.counters["x_text"] = per_frame / alone;
}

// Nothing changes between frames here. The labels are made by the warm frame in time_frames, and
// the timed ones meet them as they were left.
void BM_LabelsSteady(benchmark::State& state) {
    Crowd crowd;
    const auto frame = [&] {
        np::drive_nameplates(crowd.w);
        np::place_nameplates(crowd.w);
        // Part of the timed frame, so that entity changes queued by the two calls above are paid
        // for in the frame that caused them and do not pile up.
        crowd.w.flush();
    };
    time_frames(state, crowd, frame, flat(crowd.label_lines), np::kLabelFontHeight);
    state.counters["labels"] = double(crowd.w.res<np::Nameplates>()->plates.size());
}

void BM_LabelsRebuilt(benchmark::State& state) {
    Crowd crowd;
    const auto frame = [&] {
        // Only the number is raised. It has to happen before drive_nameplates in each frame,
        // otherwise that frame would find the generation it already knows and measure the steady
        // case.
        if (auto* atlas = crowd.atlas()) atlas->generation += 1;  // a re-packed sheet: every label again
        np::drive_nameplates(crowd.w);
        np::place_nameplates(crowd.w);
        crowd.w.flush();
    };
    time_frames(state, crowd, frame, flat(crowd.label_lines), np::kLabelFontHeight);
    state.counters["meshes"] = double(crowd.w.res<np::Nameplates>()->name_meshes.size());
}

// Needs more than the crowd: the plate mode in the world and a script machine with a WorldFrame.
// Each must be in place before the warm frame, and a failure to make the machine or the frame ends
// the benchmark before its loop.
void BM_Plates(benchmark::State& state) {
    Crowd crowd;
    crowd.w.insert_resource(quarnel_app::vplates::VPlateMode{true, true});
    auto vm = quarnel_ui::script::UiScript::create();
    if (!vm) {
        state.SkipWithError(vm.error().message.c_str());
        return;
    }
    // The same 1024 by 768 that the script below gives the WorldFrame, so the frame covers the
    // whole screen.
    vm->set_screen_size(1024, 768);
    if (!vm->run("local f = CreateFrame('Frame', 'WorldFrame') f:SetPoint('BOTTOMLEFT', nil, 'BOTTOMLEFT', 0, 0) "
                 "f:SetWidth(1024) f:SetHeight(768)")) {
        state.SkipWithError("the world frame could not be made");
        return;
    }
    // The world owns the machine from here on; `vm` has been moved from and must not be used
    // again.
    quarnel_app::ui_script::install_vm(crowd.w, std::move(*vm));
    const auto frame = [&] {
        quarnel_app::vplates::apply_plate_verbs(crowd.w);
        quarnel_app::vplates::drive_vplates(crowd.w);
    };
    time_frames(state, crowd, frame, crowd.plate_names, kPlateFont);
    state.counters["plates"] = double(crowd.w.res<quarnel_app::vplates::VPlates>()->plates.size());
}

void BM_CombatTexts(benchmark::State& state) {
    Crowd crowd;
    // Half a second into every text's life: risen a little and fully shown.
    crowd.w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(500));
    // Refers to the list inside the world, so the texts pushed below are live at once, with no
    // resource to insert afterwards.
    auto& texts = crowd.w.res_mut<quarnel_app::combat_text::WorldTexts>()->texts;
    for (int i = 0; i < kUnits; ++i) {
        quarnel_app::combat_text::WorldText t;
        t.text = crowd.hit_texts[size_t(i)];
        t.target = crowd.units[size_t(i)];
        // Two yards above the unit's feet: unit 0's text hangs at (-6.65, 2, -5).
        t.anchor = crowd.w.get<engine::Transform>(crowd.units[size_t(i)])->translation + glm::vec3(0, 2, 0);
        t.colour = 0xFFFFFF;
        texts.push_back(std::move(t));
    }
    const auto frame = [&] {
        // The list would otherwise grow with every iteration, slowing later frames. Clearing first
        // also leaves the last frame's quads in place for the counter.
        crowd.w.res_mut<quarnel_app::ui_pass::UiQuads>()->overlay.clear();
        quarnel_app::combat_text::float_combat_text(crowd.w);
    };
    time_frames(state, crowd, frame, crowd.hit_texts, layout::kDefaultFontSize);
    state.counters["texts"] = double(crowd.w.res<quarnel_app::combat_text::WorldTexts>()->texts.size());
    state.counters["quads"] = double(crowd.w.res<quarnel_app::ui_pass::UiQuads>()->overlay.size());
}

void BM_Bubbles(benchmark::State& state) {
    Crowd crowd;
    // Done once, before the first frame; the bubbles are shown at this one moment throughout.
    crowd.w.res_mut<engine::FrameTime>()->advance_by(std::chrono::milliseconds(500));
    crowd.w.init_resource<quarnel_app::chat_bubble::BubbleQueue>();
    crowd.w.init_resource<quarnel_app::chat_bubble::BubblesActive>();
    // The crowd's own `images` is outside the world, so the asset store for the bubble art is made
    // here.
    auto& images = crowd.w.init_resource<engine::Assets<engine::Image>>();
    crowd.w.insert_resource(quarnel_app::chat_bubble::BubbleArt{images.add(engine::Image{}), images.add(engine::Image{}),
                                                               images.add(engine::Image{}), 32, 32});
    quarnel_app::chat_bubble::Bubbles bubbles;
    for (int i = 0; i < kUnits; ++i) {
        quarnel_app::chat_bubble::Bubble b;
        b.text = crowd.said_lines[size_t(i)];
        // Far beyond the half second on the clock, which does not move during the run.
        b.duration = 30.0f;
        b.height = 2.0f;
        b.alpha = 1.0f;
        // Keyed by the speaker's guid. emplace would silently ignore a second bubble for the same
        // guid, so 200 bubbles depend on the guids all being different.
        bubbles.by_speaker.emplace(crowd.guids[size_t(i)], std::move(b));
    }
    crowd.w.insert_resource(std::move(bubbles));
    const auto frame = [&] {
        crowd.w.res_mut<quarnel_app::ui_pass::UiQuads>()->overlay.clear();
        quarnel_app::chat_bubble::drive_bubbles(crowd.w);
    };
    time_frames(state, crowd, frame, crowd.said_lines, layout::kDefaultFontSize);
    state.counters["bubbles"] = double(crowd.w.res<quarnel_app::chat_bubble::BubblesActive>()->speakers.size());
    state.counters["quads"] = double(crowd.w.res<quarnel_app::ui_pass::UiQuads>()->overlay.size());
}

// No iteration count is set, so the library may call each function several times while it looks
// for a suitable one. Each call builds a new Crowd, outside the timed loop.
BENCHMARK(BM_LabelsSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelsRebuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bubbles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombatTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
