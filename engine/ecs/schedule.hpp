// Schedules: systems in a deterministic order (a topological order over before/after/chain edges,
// ties broken by registration order), system sets with conditions, and the sync points at which
// queued commands are applied (after every system, except inside no_sync groups).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/condition.hpp"
#include "engine/ecs/function_system.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/type_index.hpp"

namespace engine {

// Accepted and reported; systems always run in order. A schedule starts as MultiThreaded, the
// engine's default that the program may switch per schedule.
enum class ExecutorKind { SingleThreaded, MultiThreaded };

// An ordering edge to the system made from a function (system<&F>()), found by the function itself
// whatever name its registration gave it.
struct FnTarget {
    const void* key;
    std::string_view name;  // the function's qualified name, for messages
};
template <auto F>
constexpr FnTarget fn_target() {
    return {value_key<F>(), qualified_value_name<F>()};
}

// One system or a group of them, with their ordering, sets and conditions.
class SystemConfigs {
public:
    explicit SystemConfigs(std::unique_ptr<System> s);
    SystemConfigs(std::vector<SystemConfigs> children);
    SystemConfigs(SystemConfigs&&) noexcept;
    SystemConfigs& operator=(SystemConfigs&&) noexcept;
    ~SystemConfigs();

    SystemConfigs& in_set(SetLabel s) &;
    SystemConfigs& before(Label l) &;
    SystemConfigs& after(Label l) &;
    SystemConfigs& before(FnTarget f) &;
    SystemConfigs& after(FnTarget f) &;
    // Ordered against the system made from F.
    template <auto F>
    SystemConfigs& before() & {
        return before(fn_target<F>());
    }
    template <auto F>
    SystemConfigs& after() & {
        return after(fn_target<F>());
    }
    template <class C>
    SystemConfigs& run_if(C c) & {
        return add_condition(to_condition(std::move(c)));
    }
    // Each member runs after the previous one (and sees its applied commands).
    SystemConfigs& chain() &;
    // No commands are applied between or after the members until the next ordinary system.
    SystemConfigs& no_sync() &;

    SystemConfigs&& in_set(SetLabel s) && { return std::move(in_set(s)); }
    SystemConfigs&& before(Label l) && { return std::move(before(l)); }
    SystemConfigs&& after(Label l) && { return std::move(after(l)); }
    SystemConfigs&& before(FnTarget f) && { return std::move(before(f)); }
    SystemConfigs&& after(FnTarget f) && { return std::move(after(f)); }
    template <auto F>
    SystemConfigs&& before() && {
        return std::move(before(fn_target<F>()));
    }
    template <auto F>
    SystemConfigs&& after() && {
        return std::move(after(fn_target<F>()));
    }
    template <class C>
    SystemConfigs&& run_if(C c) && {
        return std::move(add_condition(to_condition(std::move(c))));
    }
    SystemConfigs&& chain() && { return std::move(chain()); }
    SystemConfigs&& no_sync() && { return std::move(no_sync()); }

    struct Node;
    std::unique_ptr<Node> node;

private:
    SystemConfigs& add_condition(Condition c);
};

template <class F>
SystemConfigs system(std::string name, F f) {
    return SystemConfigs(make_system(std::move(name), std::move(f)));
}
// A system made from a function and named by it ("follow_sun" for &quarnel_world::sun::follow_sun),
// unless the registration names it; edges reach it through .before<&F>() / .after<&F>().
namespace fn_detail {
// A function that returns something for its other callers (counts, a report) runs as a system that
// drops the value; void, bool (conditions) and Result<void> keep their meaning.
template <auto F, class L>
struct Dropping;
template <auto F, class... A>
struct Dropping<F, List<A...>> {
    static void call(A... a) { (void)F(std::forward<A>(a)...); }
};
template <class R>
inline constexpr bool system_result = std::is_void_v<R> || std::is_same_v<R, bool> || std::is_same_v<R, Result<void>>;
template <auto F>
constexpr auto as_system() {
    using T = Traits<std::decay_t<decltype(F)>>;
    if constexpr (system_result<typename T::Ret>) return F;
    else return &Dropping<F, typename T::Args>::call;
}
}  // namespace fn_detail

namespace fn_detail {
// Every function that some registration of the program makes a system of is known from start-up, so
// an edge to it holds (and passes order across it) in an application that leaves its plug-in out.
void note_system_fn(const void* key, std::string_view name);
template <auto F>
inline const bool system_fn_noted = (note_system_fn(value_key<F>(), value_name<F>()), true);
}  // namespace fn_detail

template <auto F>
SystemConfigs system(std::string name = std::string(value_name<F>())) {
    (void)fn_detail::system_fn_noted<F>;
    auto s = make_system(std::move(name), fn_detail::as_system<F>());
    s->set_key(value_key<F>());
    return SystemConfigs(std::move(s));
}
template <class... S>
SystemConfigs group(S&&... s) {
    std::vector<SystemConfigs> v;
    (v.push_back(std::forward<S>(s)), ...);
    return SystemConfigs(std::move(v));
}

class SetConfigs {
public:
    explicit SetConfigs(std::vector<SetLabel> sets) : sets_(std::move(sets)) {}
    SetConfigs& chain() {
        chained_ = true;
        return *this;
    }
    SetConfigs& after(Label l) {
        after_.push_back(l);
        return *this;
    }
    SetConfigs& before(Label l) {
        before_.push_back(l);
        return *this;
    }
    template <auto F>
    SetConfigs& after() {
        after_fn_.push_back(fn_target<F>());
        return *this;
    }
    template <auto F>
    SetConfigs& before() {
        before_fn_.push_back(fn_target<F>());
        return *this;
    }
    SetConfigs& in_set(SetLabel s) {
        parents_.push_back(s);
        return *this;
    }
    template <class C>
    SetConfigs& run_if(C c) {
        conditions_.push_back(to_condition(std::move(c)));
        return *this;
    }

private:
    friend class Schedule;
    std::vector<SetLabel> sets_, parents_;
    std::vector<Label> before_, after_;
    std::vector<FnTarget> before_fn_, after_fn_;
    std::vector<Condition> conditions_;
    bool chained_ = false;
};

inline SetConfigs sets(std::initializer_list<SetLabel> l) { return SetConfigs(std::vector<SetLabel>(l)); }

class Schedule {
public:
    explicit Schedule(ScheduleLabel label);
    ~Schedule();
    ScheduleLabel label() const { return label_; }
    Schedule& add_systems(SystemConfigs c);
    Schedule& configure_sets(SetConfigs c);
    void set_executor(ExecutorKind k) { executor_ = k; }
    ExecutorKind executor() const { return executor_; }
    // Runs every system once in order. Set-up errors (an ordering cycle) go to the error handler.
    void run(World& w);
    // The system names in run order (builds the order if needed).
    std::vector<std::string> order(World& w);
    size_t system_count() const;

private:
    struct SystemNode;
    struct SetNode;
    void build(World& w);
    SetNode& set_node(SetLabel l);
    struct Inherited;
    void flatten(SystemConfigs::Node& n, std::vector<size_t>& out, const Inherited& from);

    ScheduleLabel label_;
    ExecutorKind executor_ = ExecutorKind::MultiThreaded;
    std::vector<std::unique_ptr<SystemNode>> systems_;
    std::vector<std::unique_ptr<SetNode>> sets_;
    std::vector<std::pair<size_t, size_t>> chain_edges_;
    std::vector<size_t> order_;
    bool dirty_ = true, running_ = false;
};

// Every schedule of a world, by label (a resource of the world).
class Schedules {
public:
    Schedules();
    ~Schedules();
    Schedules(Schedules&&) noexcept;
    Schedules& operator=(Schedules&&) noexcept;
    Schedule& entry(ScheduleLabel l);
    Schedule* get(ScheduleLabel l);
    bool contains(ScheduleLabel l) const;
    // Every schedule's label, in label order.
    std::vector<ScheduleLabel> labels() const;

private:
    std::map<Label, std::unique_ptr<Schedule>> map_;
};

}  // namespace engine
