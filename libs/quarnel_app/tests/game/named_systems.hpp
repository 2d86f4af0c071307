// Systems a test runs by name: each is registered once, on its first run, so that what it keeps
// between runs (its locals) is kept as it would be in the schedule.
#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"

namespace quarnel_app::testing {

class NamedSystems {
public:
    explicit NamedSystems(engine::World& world) : w(world) {}

    template <auto F>
    void run(const char* name) {
        auto it = ids.find(name);
        if (it == ids.end()) it = ids.emplace(name, w.register_system(name, F)).first;
        EXPECT_TRUE(w.run_system(it->second)) << name;
    }

private:
    engine::World& w;
    std::map<std::string, engine::SystemId> ids;
};

}  // namespace quarnel_app::testing
