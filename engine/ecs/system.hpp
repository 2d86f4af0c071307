// The type-erased system: a named unit of work with its own change ticks and deferred commands.
// Function systems (function_system.hpp) build one from a callable's parameter list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/error.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

// What a run gave: the bool of a condition (true for other systems) or the error it returned.
struct SystemOutput {
    bool value = true;
    std::optional<Error> error;
};

// The name of the system running on this thread (the innermost one, its deferred commands included),
// empty outside systems: traces that say which system asked for something read it.
[[nodiscard]] std::string_view running_system() noexcept;

// Names the running system for its lifetime and restores the outer one afterwards.
class RunningSystemScope {
public:
    explicit RunningSystemScope(const std::string& name) noexcept;
    ~RunningSystemScope();
    RunningSystemScope(const RunningSystemScope&) = delete;
    RunningSystemScope& operator=(const RunningSystemScope&) = delete;

private:
    const std::string* outer_;
};

class System {
public:
    explicit System(std::string name) : name_(std::move(name)) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    const std::string& name() const { return name_; }
    // The function the system was made from (system<&F>()), or null: ordering edges find it by it.
    const void* key() const { return key_; }
    void set_key(const void* k) { key_ = k; }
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
    const void* key_ = nullptr;
    Tick last_run_ = 0;
    bool initialized_ = false;
    int depth_ = 0;  // nesting of runs of this instance (observers may retrigger themselves)
};

}  // namespace engine
