// The whole sound plug-in over the installation's tables and sound files with an offline mixer,
// for the game-sound modules' tests: messages go in, frames run, and `heard` lists every kit
// channel that started since the last look (kit, position, source, voice kind, gain, bus).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app_test::sound_world {

inline constexpr std::uint32_t kOfflineRate = 48000;

inline engine::Result<quarnel_app::sound::mixer::Mixer> offline_mixer(const std::optional<std::filesystem::path>&) {
    return quarnel_app::sound::mixer::Mixer::create(
        std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(kOfflineRate));
}

// The installation's tables and sound files (dbc.MPQ and sound.MPQ), built once.
inline std::shared_ptr<quarnel_fixtures::MemoryChain> sound_chain() {
    static const std::vector<quarnel_fixtures::NamedBytes> files = [] {
        std::vector<quarnel_fixtures::NamedBytes> all;
        for (auto& a : quarnel_fixtures::installation::archives())
            if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
        return all;
    }();
    return std::make_shared<quarnel_fixtures::MemoryChain>(files);
}

// The same files without the named ones, for the tests of a missing table.
inline std::shared_ptr<quarnel_fixtures::MemoryChain> sound_chain_without(const std::vector<std::string>& names) {
    std::vector<quarnel_fixtures::NamedBytes> kept;
    for (auto& a : quarnel_fixtures::installation::archives())
        if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)" && std::find(names.begin(), names.end(), f.name) == names.end())
                    kept.emplace_back(f.name, f.data);
    return std::make_shared<quarnel_fixtures::MemoryChain>(kept);
}

inline quarnel_assets::WorldAssets assets_over(const std::shared_ptr<quarnel_fixtures::MemoryChain>& data) {
    return quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain()));
}

struct HeardKit {
    std::uint32_t kit = 0;
    std::optional<glm::vec3> position;
    std::optional<engine::Entity> source;
    quarnel_app::sound::kit::VoiceKind voice_kind = quarnel_app::sound::kit::VoiceKind::Plain;
    float gain = 1.0f;
    quarnel_app::sound::kit::Bus bus = 0;
    bool looping = false;
};

struct SoundWorld {
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = sound_chain();
    engine::App app;
    std::vector<engine::audio::SoundHandle> seen;

    // The plug-in is added; the first `update` runs the start-up (the table loads).
    SoundWorld() {
        app.world().insert_resource(assets_over(data));
        app.add_plugin(quarnel_app::sound::SoundPlugin{&offline_mixer});
    }
    // Over other files (a chain without some table).
    explicit SoundWorld(std::shared_ptr<quarnel_fixtures::MemoryChain> chain) : data(std::move(chain)) {
        app.world().insert_resource(assets_over(data));
        app.add_plugin(quarnel_app::sound::SoundPlugin{&offline_mixer});
    }
    engine::World& world() { return app.world(); }
    quarnel_app::sound::SoundOutput& output() { return *app.world().non_send_mut<quarnel_app::sound::SoundOutput>(); }
    quarnel_app::sound::SoundConfig& config() { return *app.world().res_mut<quarnel_app::sound::SoundConfig>(); }
    void listener_at(glm::vec3 p) { app.world().res_mut<quarnel_app::sound::AudioListener>()->position = p; }
    void frame() { app.update(); }

    // For messages that name units by GUID: the start-up frame run with a GUID index, whatever it
    // played at start-up heard already.
    std::uint64_t next_guid = 0x100;
    void start_with_guid_index() {
        world().init_resource<quarnel_app::net::GuidIndex>();
        frame();
        heard();
    }
    // Enters the entity in the GUID index under the next GUID.
    engine::Entity indexed(engine::Entity e) {
        world().res_mut<quarnel_app::net::GuidIndex>()->map[next_guid++] = e;
        return e;
    }
    std::uint64_t guid_of(engine::Entity e) {
        for (const auto& [g, entity] : world().res<quarnel_app::net::GuidIndex>()->map)
            if (entity == e) return g;
        return 0;
    }

    // The kit channels that started since the last call, in the order they were started.
    std::vector<HeardKit> heard() {
        std::vector<HeardKit> out;
        std::vector<engine::audio::SoundHandle> now;
        for (const auto& c : output().channels) {
            now.push_back(c.handle);
            if (std::find(seen.begin(), seen.end(), c.handle) != seen.end()) continue;
            out.push_back({c.kit_id, c.position, c.source, c.voice_kind, c.base_gain * c.gain_scale, c.bus, c.looping});
        }
        seen = std::move(now);
        return out;
    }
    // The kits of `heard`, for tests that only ask which kits played.
    std::vector<std::uint32_t> heard_kits() {
        std::vector<std::uint32_t> kits;
        for (const auto& h : heard()) kits.push_back(h.kit);
        return kits;
    }
};

}  // namespace quarnel_app_test::sound_world
