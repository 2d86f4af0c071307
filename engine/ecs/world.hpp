// The world: entities, their components, resources, messages, observers and one-shot systems.
// Structural edits run component hooks in place; systems edit through Commands, applied afterwards.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/missing_resource_trace.hpp"
#include "engine/ecs/storage.hpp"
#include "engine/ecs/type_index.hpp"

namespace engine {

// Lifecycle events, triggered on the entity when a component is added, inserted, replaced or removed
// (after the component's hook; replace and remove while the value is still readable).
template <class C> struct OnAdd {};
template <class C> struct OnInsert {};
template <class C> struct OnReplace {};
template <class C> struct OnRemove {};

// Where a failure happened: what kind of thing failed and its name (a system, condition or
// observer name; the command's verb; the plug-in or schedule of a set-up error).
struct ErrorContext {
    enum class Kind { System, RunCondition, Command, Observer, SetUp } kind = Kind::System;
    std::string name;
    // "system", "run condition", "command", "observer", "set-up"
    std::string_view kind_text() const;
    // "system `name`: " + the error's text
    std::string describe(const Error& e) const;
};

// Told about every failing system, condition, command or observer (a missing parameter included:
// its error reads "did not run: the resource `R` does not exist").
using ErrorHandler = std::function<void(const Error& error, const ErrorContext& context)>;

struct SystemId {
    uint32_t index = ~0u, gen = 0;
    auto operator<=>(const SystemId&) const = default;
};

// Why a one-shot system did not run (or failed); `message` is the reason in words.
struct RunError {
    enum class Kind { NotRegistered, Recursive, InvalidParam, Failed } kind;
    std::string message;
};

// What an observer run receives as its input: the event (null for lifecycle events) and its target.
struct TriggerInput {
    const void* event;
    Entity target;
};

// A resource with its change ticks (kept beside the value so both stay put while the table grows).
struct ResourceTicks {
    Tick added = 0, changed = 0;
};
struct ResourceBox {
    virtual ~ResourceBox() = default;
    ResourceTicks ticks;
};
template <class R>
struct ResourceValue final : ResourceBox {
    template <class... A>
    explicit ResourceValue(A&&... a) : value(std::forward<A>(a)...) {}
    R value;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- entities ---
    Entity spawn_empty() {
        Entity e = entities_.alloc();
        chain_head(e.index);  // grows the chain heads with the entities
        return e;
    }
    // An id for a later spawn (Commands::spawn): not alive until materialized.
    Entity reserve_entity() { return entities_.reserve(); }
    bool materialize(Entity e) { return entities_.materialize(e); }
    template <class... C>
    Entity spawn(C&&... c) {
        Entity e = spawn_empty();
        if constexpr (all_distinct<std::decay_t<C>...>)
            (add_new(e, std::decay_t<C>(std::forward<C>(c))), ...);
        else
            (insert(e, std::forward<C>(c)), ...);
        return e;
    }
    // Materializes reserved ids and gives each its components (what a batch of Commands::spawn
    // applies): without hooks or observers to run, store by store in one pass each.
    template <class... C>
    void spawn_reserved(const std::vector<Entity>& ids, std::vector<std::tuple<C...>>& values);
    bool alive(Entity e) const { return entities_.alive(e); }
    // Removes every component (hooks and observers see the values) and frees the id.
    bool despawn(Entity e);
    size_t entity_count() const { return entities_.count(); }
    const Entities& entities() const { return entities_; }

    // --- components ---
    template <class C>
    const C* get(Entity e) const {
        auto* s = typed_store<C>();
        if (!s || !alive(e)) return nullptr;
        uint32_t slot = s->find(e.index);
        return slot == ComponentStore::npos ? nullptr : &s->at(slot);
    }
    // Marks the component changed.
    template <class C>
    C* get_mut(Entity e) {
        auto* s = typed_store<C>();
        if (!s || !alive(e)) return nullptr;
        uint32_t slot = s->find(e.index);
        if (slot == ComponentStore::npos) return nullptr;
        s->mark_changed(slot, change_tick());
        return &s->at(slot);
    }
    template <class C>
    bool has(Entity e) const {
        auto* s = store(type_index<C>());
        return s && alive(e) && s->contains(e.index);
    }
    // Adds or replaces; false when the entity is not alive.
    template <class C>
    bool insert(Entity e, C value);
    // Runs on_replace and on_remove (the value still in place), then takes the value out.
    template <class C>
    std::optional<C> remove(Entity e);
    // Removes by type index without reading the value; false when it was absent.
    bool remove_by_id(Entity e, TypeIndex component);
    // insert() for each entity and its value in turn, calling gone(entity) for each that is not
    // alive (what a batch of Commands inserts applies).
    template <class C, class Gone>
    void insert_each(const std::vector<Entity>& ids, std::vector<C>& values, Gone&& gone);
    // Removes the component from each entity in turn, calling gone(entity) for each that is not
    // alive (what a batch of Commands removals applies).
    template <class C, class Gone>
    void remove_each(const std::vector<Entity>& ids, Gone&& gone);

    template <class T, class... C>
    static constexpr size_t count_of = (size_t(std::is_same_v<T, C>) + ... + 0);
    template <class... C>
    static constexpr bool all_distinct = ((count_of<C, C...> == 1) && ...);

    template <class C>
    Storage<C>& storage() {
        const TypeIndex id = type_index<C>();
        if (id < stores_.size() && stores_[id]) [[likely]]
            return static_cast<Storage<C>&>(*stores_[id]);
        return make_storage<C>();
    }
    ComponentStore* store(TypeIndex id) const { return id < stores_.size() ? stores_[id].get() : nullptr; }
    // The store of a component whose ticks are read (a query with Mut, Changed or Added): it keeps
    // ticks from now on, and so does a store made later for the type. Null when there is none yet.
    ComponentStore* tracked_store(TypeIndex id);
    template <class C>
    Storage<C>* tracked_typed_store() {
        return static_cast<Storage<C>*>(tracked_store(type_index<C>()));
    }
    // How many leading slots of this store are packed with its partner (0 when it has none), and
    // the partner.
    uint32_t packed_prefix(const ComponentStore& s) const { return s.group_ ? s.group_->n : 0; }
    const ComponentStore* packed_partner(const ComponentStore& s) const {
        return s.group_ ? (s.group_->a == &s ? s.group_->b : s.group_->a) : nullptr;
    }
    template <class C>
    Storage<C>* typed_store() const {
        return static_cast<Storage<C>*>(store(type_index<C>()));
    }
    // Packs two stores in step: the entities that have both come first in both, at the same slots,
    // so a query over the pair reads both arrays in order, without a lookup or a test per entity.
    // The pair then stays packed: later inserts and removals move the entity into or out of the
    // shared prefix. A store is kept packed with one partner only; packing it with another packs
    // once (later edits may move a few out of step, and a query looks those up). Returns how many
    // entities have both.
    template <class A, class B>
    size_t pack() {
        return pack_stores(storage<A>(), storage<B>());
    }
    size_t pack_stores(ComponentStore& a, ComponentStore& b);
    // Packs the pair once without keeping it packed.
    size_t pack_once(ComponentStore& a, ComponentStore& b);
    template <class C>
    void set_hooks(ComponentHooks h) {
        storage<C>().hooks() = std::move(h);
    }
    template <class C>
    ComponentHooks& hooks() {
        return storage<C>().hooks();
    }

    // --- resources ---
    template <class R>
    const R* res() const {
        auto* slot = res_slot(type_index<R>());
        if (!slot) [[unlikely]] {
            note_missing_resource<R>();
            return nullptr;
        }
        return &static_cast<ResourceValue<R>*>(slot->box.get())->value;
    }
    // Marks the resource changed.
    template <class R>
    R* res_mut() {
        auto* slot = res_slot(type_index<R>());
        if (!slot) [[unlikely]] {
            note_missing_resource<R>();
            return nullptr;
        }
        slot->box->ticks.changed = change_tick();
        return &static_cast<ResourceValue<R>*>(slot->box.get())->value;
    }
    // A resource that a running system asked for and did not find (res, res_mut, an empty optional
    // parameter): under QUARNEL_MISSING_RESOURCE_TRACE, logged once per type with the system's name.
    // While the switch is off this is its one test. has_resource is a question, not a lookup, and is
    // not noted.
    template <class R>
    void note_missing_resource() const {
        if (kMissingResourceTrace.on()) [[unlikely]]
            log_missing_resource(type_index<R>(), type_name<R>());
    }
    template <class R>
    bool has_resource() const {
        return res_slot(type_index<R>()) != nullptr;
    }
    // Inserts only if absent; returns the resource either way.
    template <class R, class... A>
    R& init_resource(A&&... a) {
        if (auto* slot = res_slot(type_index<R>())) return static_cast<ResourceValue<R>*>(slot->box.get())->value;
        auto box = std::make_unique<ResourceValue<R>>(std::forward<A>(a)...);
        R& r = box->value;
        put_resource(type_index<R>(), std::move(box), false);
        return r;
    }
    // Inserts or replaces (a replacement counts as a change, not an addition).
    template <class R>
    R& insert_resource(R value) {
        auto box = std::make_unique<ResourceValue<R>>(std::move(value));
        R& r = box->value;
        put_resource(type_index<R>(), std::move(box), false);
        return r;
    }
    template <class R>
    std::optional<R> remove_resource() {
        auto box = take_resource(type_index<R>());
        if (!box) return std::nullopt;
        return std::optional<R>(std::move(static_cast<ResourceValue<R>*>(box.get())->value));
    }
    // Main-thread-only resources: reachable only from the thread that made the world.
    template <class R>
    R& insert_non_send_resource(R value) {
        auto box = std::make_unique<ResourceValue<R>>(std::move(value));
        R& r = box->value;
        put_resource(type_index<R>(), std::move(box), true);
        return r;
    }
    template <class R>
    R* non_send_mut() {
        if (!on_main_thread()) return nullptr;
        return res_mut<R>();
    }
    template <class R>
    const ResourceTicks* res_ticks() const {
        auto* slot = res_slot(type_index<R>());
        return slot ? &slot->box->ticks : nullptr;
    }
    template <class R>
    Tick res_changed_tick() const {
        auto* t = res_ticks<R>();
        return t ? t->changed : 0;
    }
    bool on_main_thread() const;

    // --- messages ---
    // Registers the message type once; later calls do nothing.
    template <class M>
    Messages<M>& add_message() {
        if (auto* m = res_mut_untracked<Messages<M>>()) return *m;
        auto& m = init_resource<Messages<M>>();
        add_message_buffer(&m);
        return m;
    }
    template <class M>
    void write(M m) {
        add_message<M>().write(std::move(m));
    }
    // The frame's swap of every message buffer and removal log (the engine runs it in First).
    void update_messages();

    // Entities whose component of this type was removed (or that were despawned with it).
    Messages<Entity>* removals(TypeIndex component) const {
        return component < removals_.size() ? removals_[component].get() : nullptr;
    }

    // --- ticks ---
    // The tick that writes get: the running system's, else the world's current one.
    Tick change_tick() const { return in_system_ ? this_run_ : tick_; }
    // Hands out the tick of a system run and moves the world's tick past it.
    Tick increment_change_tick() {
        if (tick_ - tick_base_ >= kRebaseAt) rebase_ticks();
        return tick_++;
    }
    // Component ticks are 32-bit offsets from this base. When the newest tick gets within a quarter
    // of the range of overflowing, the base moves up to leave a quarter of the range behind it;
    // offsets older than the new base become 0, which still reads as "changed" to any system that
    // last ran before the base (a very old change is never lost, at worst reported again).
    Tick tick_base() const { return tick_base_; }
    void rebase_ticks();
    // Moves the world's tick forward as if `n` system runs had happened (long sessions in tests).
    void skip_ticks(Tick n) { tick_ += n; }
    // The offsets a system with these ticks compares against.
    TickWindow tick_window(Tick last_run, Tick this_run) const {
        return {int64_t(last_run) - int64_t(tick_base_), uint32_t(this_run - tick_base_)};
    }
    Tick last_run() const { return in_system_ ? last_run_ : 0; }
    struct SystemScope {
        World& w;
        bool prev_in;
        Tick prev_last, prev_this;
        ~SystemScope() {
            w.in_system_ = prev_in;
            w.last_run_ = prev_last;
            w.this_run_ = prev_this;
        }
    };
    [[nodiscard]] SystemScope enter_system(Tick last_run, Tick this_run) {
        SystemScope s{*this, in_system_, last_run_, this_run_};
        in_system_ = true;
        last_run_ = last_run;
        this_run_ = this_run;
        return s;
    }

    // --- queries (declared here, defined in query.hpp) ---
    template <class... T>
    Query<T...> query();

    // --- commands ---
    CommandQueue& command_queue() { return commands_; }
    Commands commands();
    // Applies the world's own command queue (hooks and observers queue into it).
    void flush();

    // --- observers and triggers (defined in observer.hpp) ---
    template <class E>
    void trigger(E ev);
    template <class E>
    void trigger_on(Entity target, E ev);
    template <class F>
    void add_observer(std::string name, F f);
    template <class F>
    void add_observer(F f) {
        add_observer(std::string("observer"), std::move(f));
    }
    template <class F>
    void observe(Entity target, std::string name, F f);
    // Runs the observers of an event type (global ones, and those on `target` if it is not the
    // placeholder), flushing their commands after each.
    void trigger_erased(TypeIndex event, Entity target, const void* ev);
    void add_observer_erased(TypeIndex event, Entity target, std::unique_ptr<System> s);
    bool has_observers(TypeIndex event) const;

    // --- one-shot systems (defined in one_shot.hpp) ---
    template <class F>
    SystemId register_system(std::string name, F f);
    SystemId register_boxed_system(std::unique_ptr<System> s);
    bool unregister_system(SystemId id);
    std::expected<void, RunError> run_system(SystemId id);
    template <class I>
    std::expected<void, RunError> run_system_with(SystemId id, I input) {
        return run_system_erased(id, &input);
    }
    std::expected<void, RunError> run_system_erased(SystemId id, void* input);

    // --- schedules (defined in schedule.cpp) ---
    // Runs the schedule stored under this label; false when there is none.
    bool run_schedule(ScheduleLabel label);
    Schedules& schedules();

    // --- errors ---
    void set_error_handler(ErrorHandler h) { error_handler_ = std::move(h); }
    const ErrorHandler& error_handler() const { return error_handler_; }
    void report_error(const Error& error, ErrorContext context);
    void report_error(ErrorContext::Kind kind, std::string name, Error error) {
        report_error(error, ErrorContext{kind, std::move(name)});
    }
    void warn(const std::string& text);

    template <class R>
    R* res_mut_untracked() {
        auto* slot = res_slot(type_index<R>());
        return slot ? &static_cast<ResourceValue<R>*>(slot->box.get())->value : nullptr;
    }

private:
    struct ResourceSlot {
        std::unique_ptr<ResourceBox> box;
        bool non_send = false;
    };
    struct Impl;

    ResourceSlot* res_slot(TypeIndex id) const;
    // The trace's line, once per type, when a system is running (the switch is on).
    [[gnu::cold]] void log_missing_resource(TypeIndex id, std::string_view name) const;
    void put_resource(TypeIndex id, std::unique_ptr<ResourceBox> box, bool non_send);
    std::unique_ptr<ResourceBox> take_resource(TypeIndex id);
    void add_store(std::unique_ptr<ComponentStore> s);
    template <class C>
    [[gnu::noinline]] Storage<C>& make_storage() {
        const TypeIndex id = type_index<C>();
        LifecycleEvents ev{type_index<OnAdd<C>>(), type_index<OnInsert<C>>(), type_index<OnReplace<C>>(),
                           type_index<OnRemove<C>>()};
        add_store(std::make_unique<Storage<C>>(id, type_name<C>(), ev));
        return static_cast<Storage<C>&>(*stores_[id]);
    }
    void add_message_buffer(MessageBuffer* m);
    // Hooks plus lifecycle observers of one component on one entity.
    enum class Lifecycle { Add, Insert, Replace, Remove };
    [[gnu::always_inline]] void run_lifecycle(ComponentStore& s, Lifecycle what, Entity e) {
        if (lifecycle_possible(s, what)) run_lifecycle_slow(s, what, e);
    }
    void run_lifecycle_slow(ComponentStore& s, Lifecycle what, Entity e);
    // Whether a hook or an observer may run (a quick test: observers of other events count too).
    bool lifecycle_possible(const ComponentStore& s, Lifecycle what) const {
        if (s.observed_ & (1u << unsigned(what))) return true;
        if (!s.hooks_set_) return false;
        const auto& h = s.hooks_;
        switch (what) {
            case Lifecycle::Add: return bool(h.on_add);
            case Lifecycle::Insert: return bool(h.on_insert);
            case Lifecycle::Replace: return bool(h.on_replace);
            case Lifecycle::Remove: return bool(h.on_remove);
        }
        return true;
    }
    bool observed(TypeIndex event) const { return event < observed_events_.size() && observed_events_[event]; }
    void update_observed(ComponentStore& s) const;
    bool has_lifecycle_work(ComponentStore& s) const {
        return lifecycle_possible(s, Lifecycle::Replace) || lifecycle_possible(s, Lifecycle::Remove);
    }
    // Guards against removing the same component of the same entity again from inside its hooks.
    bool begin_removal(TypeIndex c, Entity e);
    void end_removal(TypeIndex c, Entity e);
    [[gnu::always_inline]] void log_removal(ComponentStore& s, Entity e) {
        if (!s.removed_) make_removal_log(s);
        s.removed_->write(e);
    }
    void make_removal_log(ComponentStore& s);
    // Owned pairs (see pack): keeping the shared prefix of the two stores when an entity joins it (it
    // now has both) or leaves it (it loses one of them; returns the entity's slot in `s` after).
    using Group = PackedPair;
    void join_group(ComponentStore& s, uint32_t index, uint32_t slot);
    uint32_t leave_group(ComponentStore& s, uint32_t index, uint32_t slot);

    static constexpr Tick kRebaseAt = Tick(3) << 30, kRebaseKeep = Tick(1) << 30;

    // Each entity's components form a chain through the stores it has (head here, the next link in
    // each store beside the entity's lookup entry), so despawn and removal touch only those stores.
    [[gnu::always_inline]] uint16_t& chain_head(uint32_t index) {
        if (index >= heads_.size()) [[unlikely]]
            grow_heads(index);
        return heads_[index];
    }
    void grow_heads(uint32_t index);
    void unlink_chain(ComponentStore& s, uint32_t index) {
        uint16_t& head = chain_head(index);
        if (head == s.ordinal()) {  // the newest component: the usual case for add-then-remove
            head = s.next_store(index);
            return;
        }
        unlink_inner(s, index);
    }
    void unlink_inner(ComponentStore& s, uint32_t index);
    template <class C>
    void add_new(Entity e, C&& value);

    Entities entities_;
    std::vector<std::unique_ptr<ComponentStore>> stores_;  // by type index (sparse)
    std::vector<ComponentStore*> ordered_stores_;           // by ordinal (dense)
    std::vector<uint16_t> heads_;
    mutable std::vector<ResourceSlot> resources_;
    std::vector<std::unique_ptr<Messages<Entity>>> removals_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::vector<bool> observed_events_;  // event types that have (or had) an observer
    std::vector<bool> tracked_types_;    // components whose stores keep ticks once made
    CommandQueue commands_;
    ErrorHandler error_handler_;
    size_t main_thread_;  // a hash of the creating thread's id (keeps <thread> out of this header)
    Tick tick_ = 1, last_run_ = 0, this_run_ = 0, tick_base_ = 0;
    bool in_system_ = false;
    uint64_t slot_edits_ = 0;  // see ComponentStore::slot_edits
    // Whether any store was handed out its hooks or has a lifecycle observer: until then despawn
    // skips looking for lifecycle work.
    bool lifecycle_seen_ = false;
    std::unique_ptr<Impl> impl_;
};

template <class C>
bool World::insert(Entity e, C value) {
    if (!alive(e)) return false;
    auto& s = storage<C>();
    uint32_t slot = s.find(e.index);
    if (slot != ComponentStore::npos) {
        run_lifecycle(s, Lifecycle::Replace, e);
        slot = s.find(e.index);  // the hook may have removed it
        if (slot != ComponentStore::npos) {
            s.at(slot) = std::move(value);
            s.mark_changed(slot, change_tick());
            run_lifecycle(s, Lifecycle::Insert, e);
            return true;
        }
    }
    uint16_t& head = chain_head(e.index);
    slot = s.push(e.index, std::move(value), uint32_t(change_tick() - tick_base_), head);
    head = s.ordinal();
    if (s.group_) join_group(s, e.index, slot);
    run_lifecycle(s, Lifecycle::Add, e);
    run_lifecycle(s, Lifecycle::Insert, e);
    return true;
}

// Adds a component the entity does not have yet (it has none of this type: fresh from spawn). Hooks
// of earlier components may have changed that, or despawned it; insert() then handles it. Until some
// store has hooks or a lifecycle observer nothing can run between the adds, so those tests are skipped.
template <class C>
void World::add_new(Entity e, C&& value) {
    auto& s = storage<C>();
    if (s.group_ || (lifecycle_seen_ && (!alive(e) || s.contains(e.index)))) {
        insert(e, std::move(value));
        return;
    }
    uint16_t& head = heads_[e.index];  // spawn_empty grew the heads
    s.push(e.index, std::move(value), uint32_t(change_tick() - tick_base_), head);
    head = s.ordinal();
    if (lifecycle_seen_) {
        run_lifecycle(s, Lifecycle::Add, e);
        run_lifecycle(s, Lifecycle::Insert, e);
    }
}

template <class... C>
void World::spawn_reserved(const std::vector<Entity>& ids, std::vector<std::tuple<C...>>& values) {
    const size_t n = ids.size();
    bool bulk = all_distinct<C...>;
    if constexpr (all_distinct<C...>) {
        auto quiet = [this](ComponentStore& s) {
            return !s.group_ && !lifecycle_possible(s, Lifecycle::Add) && !lifecycle_possible(s, Lifecycle::Insert);
        };
        bulk = (quiet(storage<C>()) && ...);
    }
    uint32_t top = 0;
    for (size_t i = 0; bulk && i < n; ++i) {
        bulk = entities_.reserved(ids[i]);
        top = std::max(top, ids[i].index);
    }
    if (!bulk) {
        for (size_t i = 0; i < n; ++i) {
            materialize(ids[i]);
            std::apply([&](auto&... c) { (insert(ids[i], std::move(c)), ...); }, values[i]);
        }
        return;
    }
    if (n == 0) return;
    for (Entity e : ids) entities_.materialize(e);
    chain_head(top);  // grows the heads once
    const uint32_t tick = uint32_t(change_tick() - tick_base_);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using T = std::tuple_element_t<I, std::tuple<C...>>;
                Storage<T>& s = storage<T>();
                s.reserve_more(n);
                for (size_t i = 0; i < n; ++i) {
                    uint16_t& head = heads_[ids[i].index];
                    s.push(ids[i].index, std::move(std::get<I>(values[i])), tick, head);
                    head = s.ordinal();
                }
            }(),
            ...);
    }(std::index_sequence_for<C...>{});
}

// While the store has no hooks or lifecycle observers and is not kept packed, nothing runs between
// one entity's insertion and the next, so the store and those tests are taken once; anything that
// runs from gone() may change that, and the rest then goes through insert().
template <class C, class Gone>
void World::insert_each(const std::vector<Entity>& ids, std::vector<C>& values, Gone&& gone) {
    Storage<C>& s = storage<C>();
    auto quiet = [&] {
        return !s.group_ && !lifecycle_possible(s, Lifecycle::Add) && !lifecycle_possible(s, Lifecycle::Insert) &&
               !lifecycle_possible(s, Lifecycle::Replace);
    };
    bool fast = quiet();
    for (size_t i = 0; i < ids.size(); ++i) {
        const Entity e = ids[i];
        if (!fast) {
            if (!insert(e, std::move(values[i]))) gone(e);
            continue;
        }
        if (!alive(e)) {
            gone(e);
            fast = quiet();
            continue;
        }
        if (const uint32_t slot = s.find(e.index); slot != ComponentStore::npos) {
            s.at(slot) = std::move(values[i]);
            s.mark_changed(slot, change_tick());
            continue;
        }
        uint16_t& head = chain_head(e.index);
        s.push(e.index, std::move(values[i]), uint32_t(change_tick() - tick_base_), head);
        head = s.ordinal();
    }
}

// The same shortcut as insert_each: without hooks, observers or a packed pair each removal is the
// unlink, the erase and the log entry.
template <class C, class Gone>
void World::remove_each(const std::vector<Entity>& ids, Gone&& gone) {
    Storage<C>* s = typed_store<C>();
    auto quiet = [&] { return s && !s->group_ && !has_lifecycle_work(*s); };
    bool fast = quiet();
    for (const Entity e : ids) {
        if (!alive(e)) {
            gone(e);
            fast = quiet();
            continue;
        }
        if (!fast) {
            if constexpr (std::is_trivially_copyable_v<C>)
                remove<C>(e);  // typed and inline; the value it hands back costs nothing to drop
            else
                remove_by_id(e, type_index<C>());
            fast = quiet();  // hooks may have made the store, or changed its hooks
            continue;
        }
        const uint32_t slot = s->find(e.index);
        if (slot == ComponentStore::npos) continue;
        unlink_chain(*s, e.index);
        s->erase_slot(slot);
        log_removal(*s, e);
    }
}

template <class C>
std::optional<C> World::remove(Entity e) {
    auto* s = typed_store<C>();
    if (!s || !alive(e)) return std::nullopt;
    uint32_t slot = s->find(e.index);
    if (slot == ComponentStore::npos) return std::nullopt;
    if (has_lifecycle_work(*s)) {
        TypeIndex id = type_index<C>();
        if (!begin_removal(id, e)) return std::nullopt;
        run_lifecycle(*s, Lifecycle::Replace, e);
        run_lifecycle(*s, Lifecycle::Remove, e);
        end_removal(id, e);
        slot = s->find(e.index);  // the hooks may have removed it
        if (slot == ComponentStore::npos) return std::nullopt;
    }
    unlink_chain(*s, e.index);
    if (s->group_) slot = leave_group(*s, e.index, slot);
    std::optional<C> out(std::move(s->at(slot)));
    s->erase_slot(slot);
    log_removal(*s, e);
    return out;
}

}  // namespace engine
