// Observers: systems whose first parameter is Trigger<E>, run when E is triggered, globally or on
// one entity. A trigger through the world runs them at once; one through Commands when applied.
#pragma once

#include "engine/ecs/commands.hpp"
#include "engine/ecs/function_system.hpp"

namespace engine {

template <class E>
void World::trigger(E ev) {
    // ev is a local passed by address, so the pointer is good only until this call returns.
    // PLACEHOLDER stands for no target, matching add_observer below.
    trigger_erased(type_index<E>(), Entity::PLACEHOLDER, &ev);
}

template <class E>
void World::trigger_on(Entity target, E ev) {
    trigger_erased(type_index<E>(), target, &ev);
}

namespace observer_detail {
// Left undefined for other types, so an observer whose first parameter is not a Trigger fails to
// compile.
template <class A>
struct EventOf;
template <class E>
struct EventOf<Trigger<E>> {
    using type = E;
};
template <class T>
struct FirstOf;
template <class A0, class... A>
struct FirstOf<fn_detail::List<A0, A...>> {
    using type = A0;
};
// The event type read from the callable's first parameter: for [](const Trigger<Hit>& t, Commands
// c), FirstOf gives const Trigger<Hit>&, remove_cvref_t strips it to Trigger<Hit>, and EventOf
// yields Hit.
template <class F>
using EventT = typename EventOf<std::remove_cvref_t<typename FirstOf<typename fn_detail::Traits<std::decay_t<F>>::Args>::type>>::type;
}  // namespace observer_detail

template <class F>
void World::add_observer(std::string name, F f) {
    using E = observer_detail::EventT<F>;
    add_observer_erased(type_index<E>(), Entity::PLACEHOLDER, make_system(std::move(name), std::move(f)));
}

template <class F>
void World::observe(Entity target, std::string name, F f) {
    using E = observer_detail::EventT<F>;
    add_observer_erased(type_index<E>(), target, make_system(std::move(name), std::move(f)));
}

template <class E>
void Commands::trigger(E ev) {
    // mutable lets the command move ev out, so it must run only once.
    q_->push([ev = std::move(ev)](World& w) mutable { w.trigger(std::move(ev)); });
}

template <class E>
void Commands::trigger_on(Entity target, E ev) {
    q_->push([target, ev = std::move(ev)](World& w) mutable { w.trigger_on(target, std::move(ev)); });
}

template <class E>
EntityCommands& EntityCommands::trigger(E ev) {
    q_->push([e = e_, ev = std::move(ev)](World& w) mutable { w.trigger_on(e, std::move(ev)); });
    return *this;
}

template <class F>
EntityCommands& EntityCommands::observe(std::string name, F f) {
    // Liveness is tested when applied: after a spawn queued earlier the entity is alive by then,
    // while one despawned in between drops the observer without a warning.
    q_->push([e = e_, name = std::move(name), f = std::move(f)](World& w) mutable {
        if (w.alive(e)) w.observe(e, std::move(name), std::move(f));
    });
    return *this;
}

template <class F>
SystemId World::register_system(std::string name, F f) {
    return register_boxed_system(make_system(std::move(name), std::move(f)));
}

}  // namespace engine
