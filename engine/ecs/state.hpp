// States: State<S> holds the current value, NextState<S> a requested one. The transition system in
// the StateTransition schedule runs OnExit(old) then OnEnter(new); its first run (right after
// PostStartup) runs OnEnter of the initial value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <fmt/core.h>

#include "engine/ecs/condition.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

template <class S>
struct State {
    S current;
    const S& get() const { return current; }
};

template <class S>
struct NextState {
    std::optional<S> pending;
    void set(S v) { pending = v; }
};

namespace state_detail {
template <class S>
Label label(const char* what, S v) {
    static_assert(std::is_enum_v<S>, "states are enums");
    return Label::intern(fmt::format("{}({}#{})", what, type_name<S>(), int64_t(v)));
}
}  // namespace state_detail

template <class S>
ScheduleLabel OnEnter(S v) {
    return state_detail::label("OnEnter", v);
}
template <class S>
ScheduleLabel OnExit(S v) {
    return state_detail::label("OnExit", v);
}

// False while State<S> is absent.
template <class S>
Condition in_state(S v) {
    return Condition::named("in_state", [v](Option<Res<State<S>>> s) { return s && (*s)->current == v; });
}

// Inserts State<S> and NextState<S> (if absent) and adds the transition system of S.
template <class S>
void init_state(World& w, S initial) {
    if (w.has_resource<State<S>>()) return;
    w.insert_resource(State<S>{initial});
    w.init_resource<NextState<S>>();
    w.schedules().entry(StateTransition).add_systems(
        system(fmt::format("state_transition<{}>", type_name<S>()), [](World& world, Local<bool> entered) {
            auto* st = world.res_mut_untracked<State<S>>();
            if (!st) return;
            if (!*entered) {
                *entered = true;
                world.run_schedule(OnEnter(st->current));
            }
            auto* next = world.res_mut_untracked<NextState<S>>();
            if (!next || !next->pending) return;
            S to = *next->pending;
            next->pending.reset();
            S from = world.res<State<S>>()->current;
            if (to == from) return;
            world.run_schedule(OnExit(from));
            world.res_mut<State<S>>()->current = to;
            world.run_schedule(OnEnter(to));
        }));
}

}  // namespace engine
