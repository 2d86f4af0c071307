// Deferred world edits queued by systems, applied right after the system (or at the end of its
// no_sync group). Spawned ids are handed out at once; their components arrive when applied.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"

namespace engine {

// Commands of one kind queued back to back gather into one batch (see CommandQueue::back_as), which
// applies them in the order they were queued, the same as one command each.
namespace command_detail {
template <class... C>
struct SpawnBatch {
    std::vector<Entity> ids;
    std::vector<std::tuple<C...>> values;
    void operator()(World& w) { w.spawn_reserved(ids, values); }
};
struct DespawnBatch {
    std::vector<Entity> ids;
    void operator()(World& w);
};
// What an insertion does about an entity that is gone by then: tell the world's error handler
// (insert), nothing (try_insert) or warn (insert_or_warn).
enum class Gone : uint8_t { Error, Ignore, Warn };
template <class C, Gone Mode>
struct InsertBatch {
    std::vector<Entity> ids;
    std::vector<C> values;
    void operator()(World& w);
};
template <class C>
struct RemoveBatch {
    std::vector<Entity> ids;
    void operator()(World& w);
};
template <class B>
[[gnu::always_inline]] inline B& batch(CommandQueue& q) {
    if (B* b = q.back_as<B>()) return *b;
    q.push(B{});
    return *q.back_as<B>();
}
}  // namespace command_detail

class EntityCommands {
public:
    EntityCommands(World& w, CommandQueue& q, Entity e) : w_(&w), q_(&q), e_(e) {}
    Entity id() const { return e_; }

    // Inserting on an entity that is gone by then is an error (the world's error handler is told).
    template <class C>
    EntityCommands& insert(C c) {
        auto& b = command_detail::batch<command_detail::InsertBatch<C, command_detail::Gone::Error>>(*q_);
        b.ids.push_back(e_);
        b.values.push_back(std::move(c));
        return *this;
    }
    template <class C>
    EntityCommands& try_insert(C c) {
        auto& b = command_detail::batch<command_detail::InsertBatch<C, command_detail::Gone::Ignore>>(*q_);
        b.ids.push_back(e_);
        b.values.push_back(std::move(c));
        return *this;
    }
    // For an entity whose end is not this system's to know: one that is gone only warns.
    template <class C>
    EntityCommands& insert_or_warn(C c) {
        auto& b = command_detail::batch<command_detail::InsertBatch<C, command_detail::Gone::Warn>>(*q_);
        b.ids.push_back(e_);
        b.values.push_back(std::move(c));
        return *this;
    }
    // A removal from an entity that is gone only warns.
    template <class C>
    EntityCommands& remove() {
        command_detail::batch<command_detail::RemoveBatch<C>>(*q_).ids.push_back(e_);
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
        auto& b = command_detail::batch<command_detail::SpawnBatch<C...>>(*q_);
        b.ids.push_back(e);
        b.values.emplace_back(std::move(c)...);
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

template <class C, command_detail::Gone Mode>
void command_detail::InsertBatch<C, Mode>::operator()(World& w) {
    w.insert_each(ids, values, [&w](Entity e) {
        if constexpr (Mode == Gone::Error)
            w.report_error(ErrorContext::Kind::Command, "insert",
                           Error(EntityCommands::gone_text("insert", type_name<C>(), e)));
        else if constexpr (Mode == Gone::Warn)
            w.warn(EntityCommands::gone_text("insert", type_name<C>(), e));
    });
}

template <class C>
void command_detail::RemoveBatch<C>::operator()(World& w) {
    w.remove_each<C>(ids, [&w](Entity e) { w.warn(EntityCommands::gone_text("remove", type_name<C>(), e)); });
}

}  // namespace engine
