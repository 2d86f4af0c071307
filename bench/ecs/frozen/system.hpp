// The type-erased system: a named unit of work with its own change ticks and deferred commands.
// Function systems (function_system.hpp) build one from a callable's parameter list.
#pragma once

#include <optional>
#include <string>

#include "engine/core/error.hpp"
#include "bench/ecs/frozen/fwd.hpp"

namespace engine::frozen {

// What a run gave: the bool of a condition (true for other systems) or the error it returned.
struct SystemOutput {
    bool value = true;
    std::optional<Error> error;
};

class System {
public:
    explicit System(std::string name) : name_(std::move(name)) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    const std::string& name() const { return name_; }
    // Why the system cannot run now (a missing resource or message type), or nothing.
    virtual std::optional<std::string> validate(World& w) = 0;
    // Runs once, without validating; `input` points at the one-shot or trigger input, if any.
    SystemOutput run(World& w, void* input);
    // Applies the commands the last runs queued.
    virtual void apply_deferred(World& w) = 0;
    virtual bool has_deferred() const = 0;
    virtual bool exclusive() const { return false; }

    Tick last_run() const { return last_run_; }
    void set_last_run(Tick t) { last_run_ = t; }
    int depth() const { return depth_; }

protected:
    virtual void init(World&) {}
    virtual SystemOutput run_unsafe(World& w, void* input) = 0;

private:
    std::string name_;
    Tick last_run_ = 0;
    bool initialized_ = false;
    int depth_ = 0;  // nesting of runs of this instance (observers may retrigger themselves)
};

}  // namespace engine::frozen
