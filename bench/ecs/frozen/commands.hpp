// Deferred world edits queued by systems, applied right after the system (or at the end of its
// no_sync group). Spawned ids are handed out at once; their components arrive when applied.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "bench/ecs/frozen/world.hpp"

namespace engine::frozen {

class EntityCommands {
public:
    EntityCommands(World& w, CommandQueue& q, Entity e) : w_(&w), q_(&q), e_(e) {}
    Entity id() const { return e_; }

    // Inserting on an entity that is gone by then is an error (the world's error handler is told).
    template <class C>
    EntityCommands& insert(C c) {
        q_->push([e = e_, c = std::move(c)](World& w) mutable {
            if (!w.insert(e, std::move(c)))
                w.report_error(ErrorContext::Kind::Command, "insert", Error(gone_text("insert", type_name<C>(), e)));
        });
        return *this;
    }
    template <class C>
    EntityCommands& try_insert(C c) {
        q_->push([e = e_, c = std::move(c)](World& w) mutable { w.insert(e, std::move(c)); });
        return *this;
    }
    // A removal from an entity that is gone only warns.
    template <class C>
    EntityCommands& remove() {
        q_->push([e = e_](World& w) {
            if (!w.alive(e)) w.warn(gone_text("remove", type_name<C>(), e));
            else w.remove<C>(e);
        });
        return *this;
    }
    EntityCommands& despawn();
    template <class E>
    EntityCommands& trigger(E ev);
    template <class F>
    EntityCommands& observe(std::string name, F f);
    template <class F>
    EntityCommands& observe(F f) {
        return observe(std::string("observer"), std::move(f));
    }
    // A custom entity command.
    EntityCommands& queue(std::function<void(World&, Entity)> f);

    static std::string gone_text(std::string_view what, std::string_view component, Entity e);

private:
    World* w_;
    CommandQueue* q_;
    Entity e_;
};

class Commands {
public:
    Commands(World& w, CommandQueue& q) : w_(&w), q_(&q) {}

    // The id is handed out at once (later commands may use it); the entity comes alive with its
    // components when the commands are applied.
    template <class... C>
    EntityCommands spawn(C... c) {
        Entity e = w_->reserve_entity();
        q_->push([e, ... c = std::move(c)](World& w) mutable {
            w.materialize(e);
            (w.insert(e, std::move(c)), ...);
        });
        return EntityCommands(*w_, *q_, e);
    }
    EntityCommands entity(Entity e) { return EntityCommands(*w_, *q_, e); }
    template <class R>
    void insert_resource(R r) {
        q_->push([r = std::move(r)](World& w) mutable { w.insert_resource(std::move(r)); });
    }
    template <class R>
    void init_resource() {
        q_->push([](World& w) { w.init_resource<R>(); });
    }
    template <class R>
    void remove_resource() {
        q_->push([](World& w) { w.remove_resource<R>(); });
    }
    template <class M>
    void write(M m) {
        q_->push([m = std::move(m)](World& w) mutable { w.write(std::move(m)); });
    }
    template <class E>
    void trigger(E ev);
    template <class E>
    void trigger_on(Entity target, E ev);
    void run_system(SystemId id);
    template <class I>
    void run_system_with(SystemId id, I input) {
        q_->push([id, in = std::move(input)](World& w) mutable {
            if (auto r = w.run_system_with(id, std::move(in)); !r)
                w.report_error(ErrorContext::Kind::Command, "run_system", Error(r.error().message));
        });
    }
    template <class F>
    void queue(F&& f) {
        q_->push(std::forward<F>(f));
    }
    World& world() const { return *w_; }

private:
    World* w_;
    CommandQueue* q_;
};

}  // namespace engine::frozen
