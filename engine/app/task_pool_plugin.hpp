// The task pools (I/O, async compute, compute) as the TaskPools resource, sized by the options.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/core/task_pool.hpp"

namespace engine {

struct TaskPoolPlugin final : Plugin {
    TaskPoolPlugin() : options(TaskPoolOptions::tuned()) {}
    explicit TaskPoolPlugin(TaskPoolOptions o) : options(std::move(o)) {}
    std::string name() const override { return "engine::TaskPoolPlugin"; }
    void build(App& app) override;
    TaskPoolOptions options;
};

}  // namespace engine
