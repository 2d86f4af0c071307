// The art scope: cached world art (materials, textures, skins, clutter geometry) that has not been
// near the view focus for a while is evicted, at most once a second per cache, so travelling within
// one map does not keep everything it met.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/log.hpp"
#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::terrain {

struct ArtScopeState {
    bool known = false;
    glm::vec3 focus{0.0f};
    float radius = 0;
    float last_tick = 0;
    float now = 0;
    bool tick = false;
};

inline constexpr std::array<const char*, 6> kArtTags{"pmat", "emat", "skin", "cmat", "tex", "cgeo"};

struct ArtCensus {
    std::array<uint64_t, 6> live{};
    std::array<uint64_t, 6> dropped{};
    uint64_t dropped_total() const {
        uint64_t t = 0;
        for (auto d : dropped) t += d;
        return t;
    }
};

// One scope pass over a spatial cache under a tag.
template <class Cache>
void apply_art_scope(const ArtScopeState& state, ArtCensus& census, Cache& cache, std::size_t tag) {
    uint64_t dropped = 0;
    if (state.known && state.tick && state.radius > 0) {
        const auto before = cache.size();
        cache.scope(state.focus, state.now, state.radius);
        dropped = before - cache.size();
    }
    census.live[tag] = cache.size();
    census.dropped[tag] += dropped;
    if (dropped > 0)
        engine::log::debug(engine::log::Target{"quarnel_world::terrain"}, "art-scope: dropped {} {} entries beyond {} yd ({} live)", dropped, kArtTags[tag], state.radius,
                      cache.size());
}

void configure_art_scope(engine::World& w);
void track_art_scope(engine::World& w);

struct ArtScopePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::art_scope::ArtScopePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::terrain
