// Run conditions: systems returning bool. A Condition is a recipe; every place that uses it (a
// system, each member of a group, a set) makes its own instance, so conditions with Local state
// keep that state per use.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ecs/function_system.hpp"

namespace engine {

class Condition {
public:
    using Factory = std::function<std::unique_ptr<System>()>;
    explicit Condition(Factory f) : make_(std::move(f)) {}
    // A condition from a callable returning bool, named for error messages.
    template <class F>
    static Condition named(std::string name, F f) {
        static_assert(read_only_system<F>, "run conditions take read-only parameters");
        return Condition([name = std::move(name), f = std::move(f)] { return make_system(name, f); });
    }
    std::unique_ptr<System> make() const { return make_(); }

private:
    Factory make_;
};

template <class C>
Condition to_condition(C c) {
    if constexpr (std::is_same_v<std::decay_t<C>, Condition>)
        return c;
    else
        return Condition::named("unnamed", std::move(c));
}

// Evaluates a condition instance: false (and the error handler told) when it cannot run.
bool evaluate_condition(System& c, World& w);

// not_(c), and_(a, b), or_(a, b): and_/or_ stop at the first operand that decides.
Condition not_(Condition c);
Condition and_(Condition a, Condition b);
Condition or_(Condition a, Condition b);
template <class C>
Condition not_(C c) {
    return not_(to_condition(std::move(c)));
}
template <class A, class B>
Condition and_(A a, B b) {
    return and_(to_condition(std::move(a)), to_condition(std::move(b)));
}
template <class A, class B>
Condition or_(A a, B b) {
    return or_(to_condition(std::move(a)), to_condition(std::move(b)));
}

template <class R>
Condition resource_exists() {
    return Condition::named("resource_exists", [](Option<Res<R>> r) { return r.has_value(); });
}
// True when the resource was added or changed since the condition last ran (false while absent).
template <class R>
Condition resource_changed() {
    return Condition::named("resource_changed", [](Option<Res<R>> r) { return r && (*r).is_changed(); });
}

}  // namespace engine
