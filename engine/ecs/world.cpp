/*
 * Does the world's type-erased work: entity and component removal, packed store pairs, resource
 * slots, observers and one-shot systems. The templates in the header reach stores through
 * ComponentStore and call in here for the slower paths. Hooks, observers and systems are user code
 * that can re-enter the world, so a step that follows such a call looks up slots, chain heads and
 * table entries again. Removal runs the hooks first while the value is readable, then unlinks the
 * store from the entity's chain, takes the entity out of any packed prefix, erases the slot and
 * logs the removal.
 */
#include "engine/ecs/world.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/log.hpp"
#include "engine/ecs/system.hpp"

namespace engine {

// Indices start at 1, so 0 is never handed out before the counter wraps. Relaxed order is enough
// because callers need only a distinct number, not ordering with other memory.
TypeIndex detail::next_type_index() {
    static std::atomic<TypeIndex> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

struct ObserverEntry {
    Entity target;  // PLACEHOLDER: a global observer
    // Shared because trigger_erased runs from a copied list: the system stays alive even if its
    // entry is erased during the run.
    std::shared_ptr<System> system;
};

struct OneShotSlot {
    std::unique_ptr<System> system;  // null while running or after unregistering
    // Goes up on unregistering, so an old SystemId stops matching once its index is reused.
    uint32_t gen = 0;
    // Tells a running slot (registered, system null) from an unregistered one.
    bool registered = false;
};

struct World::Impl {
    std::unordered_map<TypeIndex, std::vector<ObserverEntry>> observers;
    // Entities with observers of their own: despawn walks the observer lists only for those.
    std::unordered_map<Entity, uint32_t> observed;
    std::vector<OneShotSlot> one_shots;
    std::vector<uint32_t> free_one_shots;
    std::vector<MessageBuffer*> message_buffers;
    // Component and entity pairs whose removal hooks are on the call stack now.
    std::vector<std::pair<TypeIndex, Entity>> removing;
    // Entities whose despawn hooks are on the call stack now.
    std::vector<Entity> despawning;
    // Resource types that the missing-resource trace has already logged.
    std::vector<bool> missing_logged;
};

namespace {
size_t thread_token() { return std::hash<std::thread::id>{}(std::this_thread::get_id()); }
}  // namespace

bool World::on_main_thread() const { return thread_token() == main_thread_; }

World::World() : main_thread_(thread_token()), impl_(std::make_unique<Impl>()) {
    // Until set_error_handler replaces this, report_error throws, so whatever follows the report,
    // such as the remaining observers of a trigger, does not run.
    error_handler_ = [](const Error& error, const ErrorContext& context) {
        throw std::runtime_error(context.describe(error));
    };
}

World::~World() {
    // Resources may hold systems or handles that reach back into the world: drop them first.
    resources_.clear();
}

bool World::despawn(Entity e) {
    if (!alive(e)) return false;
    auto& busy = impl_->despawning;
    // A hook of this entity called despawn on it again: the outer call finishes the job, so the
    // inner one reports false.
    if (!busy.empty() && std::find(busy.begin(), busy.end(), e) != busy.end()) return false;
    // Use this reference only before the hooks run. A hook that spawns can make heads_ reallocate,
    // which is why the head is fetched again for the erasing pass.
    uint16_t& head = chain_head(e.index);
    bool lifecycle = false;
    // With no hooks or lifecycle observers seen, the walk starts at the end marker and costs
    // nothing. Otherwise it stops at the first store that has work.
    for (uint16_t o = lifecycle_seen_ ? head : ComponentStore::kNoStore; o != ComponentStore::kNoStore && !lifecycle;) {
        ComponentStore* s = ordered_stores_[o];
        lifecycle = has_lifecycle_work(*s);
        o = s->next_store(e.index);
    }
    if (lifecycle) {
        busy.push_back(e);
        // The entity's own stores (an entity rarely has more than a handful; more spill to the heap).
        std::array<ComponentStore*, 24> inline_own;
        std::vector<ComponentStore*> spilled;
        size_t n = 0;
        // The stores are collected before any hook runs, since hooks may relink the chain. With 25
        // stores, the first 24 fill the array; the 25th copies those into the vector and is
        // appended there.
        for (uint16_t o = head; o != ComponentStore::kNoStore;) {
            ComponentStore* s = ordered_stores_[o];
            if (n < inline_own.size()) {
                inline_own[n] = s;
            } else {
                if (spilled.empty()) spilled.assign(inline_own.begin(), inline_own.end());
                spilled.push_back(s);
            }
            ++n;
            o = s->next_store(e.index);
        }
        ComponentStore** own = spilled.empty() ? inline_own.data() : spilled.data();
        // Every hook and observer first, with all values still in place, in type order (the order
        // hooks have always run in).
        std::sort(own, own + n, [](const ComponentStore* a, const ComponentStore* b) { return a->id() < b->id(); });
        for (size_t i = 0; i < n; ++i) {
            ComponentStore* s = own[i];
            // A hook of an earlier store may have removed this component already.
            if (!s->contains(e.index) || !has_lifecycle_work(*s)) continue;
            // False when the despawn was called from inside this same component's removal: its
            // hooks must not start a second time.
            if (!begin_removal(s->id(), e)) continue;
            run_lifecycle(*s, Lifecycle::Replace, e);
            run_lifecycle(*s, Lifecycle::Remove, e);
            end_removal(s->id(), e);
        }
    }
    // Then the values go (including any that hooks added meanwhile). Nothing runs in between.
    const uint32_t in_page = e.index & ComponentStore::kPageMask;
    // Detaches the whole chain at once, so no store needs unlinking one by one. Slot and next link
    // are read before the store is edited.
    for (uint16_t o = std::exchange(chain_head(e.index), ComponentStore::kNoStore); o != ComponentStore::kNoStore;) {
        ComponentStore* s = ordered_stores_[o];
        const ComponentStore::SparsePage& page = *s->pages_[e.index >> ComponentStore::kPageBits];
        uint32_t slot = page.slot[in_page];
        o = page.next[in_page];
        // For a packed pair, the first store visited shrinks the prefix and leaves the entity just
        // past it in both. When the partner's turn comes, its slot is no longer below n and
        // leave_group returns it unchanged.
        if (s->group_) slot = leave_group(*s, e.index, slot);
        s->erase_slot(slot);
        log_removal(*s, e);
    }
    if (!impl_->observed.empty()) {
        if (auto it = impl_->observed.find(e); it != impl_->observed.end()) {
            impl_->observed.erase(it);
            // `observed` holds only a count per entity, not which events, so every event's list is
            // searched.
            for (auto& [ev, list] : impl_->observers)
                std::erase_if(list, [&](const ObserverEntry& o) { return o.target == e; });
        }
    }
    if (lifecycle) std::erase(busy, e);
    return entities_.free(e);
}

void World::grow_heads(uint32_t index) {
    // Grows by at least half to keep repeated spawns cheap: with 100 heads, index 100 gives 150
    // entries, while index 400 gives 401. New heads are empty chains.
    heads_.resize(std::max<size_t>(index + 1, heads_.size() + heads_.size() / 2), ComponentStore::kNoStore);
}

void World::unlink_inner(ComponentStore& s, uint32_t index) {
    uint16_t me = s.ordinal();
    // Points at the link itself, not at a store, so the head and inner links are handled alike.
    // Removing 2 from the chain 5, 2, 7 stops at the link stored in 5 and sets it to 7.
    uint16_t* link = &chain_head(index);
    // Bounded by the number of stores: the chain holds each store at most once.
    for (size_t n = 0; *link != ComponentStore::kNoStore && n <= ordered_stores_.size(); ++n) {
        if (*link == me) {
            *link = s.next_store(index);
            return;
        }
        ComponentStore* at = ordered_stores_[*link];
        link = &at->pages_[index >> ComponentStore::kPageBits]->next[index & ComponentStore::kPageMask];
    }
}

size_t World::pack_stores(ComponentStore& a, ComponentStore& b) {
    // A store shares all its entities with itself, and must not become its own partner.
    if (&a == &b) return a.size();
    ++slot_edits_;  // the packed prefixes below may change
    size_t k = pack_once(a, b);
    if (a.group_ && a.group_ == b.group_) {
        a.group_->n = uint32_t(k);
    } else if (!a.group_ && !b.group_) {
        // Groups are held by pointer, so the addresses kept in the stores stay valid when this
        // vector grows.
        groups_.push_back(std::make_unique<Group>(Group{&a, &b, uint32_t(k)}));
        a.group_ = b.group_ = groups_.back().get();
    } else {
        // One of them is kept packed with another partner, which the swaps above may have broken:
        // pack that pair again (this pair then stays as packed as that leaves it).
        for (ComponentStore* s : {&a, &b})
            if (Group* g = s->group_) g->n = uint32_t(pack_once(*g->a, *g->b));
    }
    return k;
}

// Swaps shared entities to the front of both stores. With a = [4, 7, 9] and b = [9, 4]: 4 goes to
// slot 0 in both, 7 is skipped, 9 goes to slot 1, giving a = [4, 9, 7], b = [4, 9] and k = 2.
// Since k never passes i, a swap in `a` only sends back an entity already looked at.
size_t World::pack_once(ComponentStore& a, ComponentStore& b) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < a.size(); ++i) {
        uint32_t j = b.find(a.index_at(i));
        if (j == ComponentStore::npos) continue;
        a.swap_slots(i, k);
        b.swap_slots(j, k);
        ++k;
    }
    return k;
}

// Called after the push. If the partner has the entity too, both copies move to the first slot
// past the prefix, which then grows over them: with n = 2 and slots 5 and 3, both end at slot 2
// and n becomes 3.
void World::join_group(ComponentStore& s, uint32_t index, uint32_t slot) {
    Group& g = *s.group_;
    ComponentStore& other = g.a == &s ? *g.b : *g.a;
    uint32_t o = other.find(index);
    if (o == ComponentStore::npos) return;
    s.swap_slots(slot, g.n);
    other.swap_slots(o, g.n);
    ++g.n;
    ++slot_edits_;  // a query's aligned run keeps to the prefix it planned with until the count moves
}

// Moves the entity to the end of the prefix in both stores, then shrinks it, so the rest stays in
// step. With n = 3 and slot 0, it swaps with slot 2, n becomes 2 and 2 is returned. The caller
// must erase at the returned slot, not the old one.
uint32_t World::leave_group(ComponentStore& s, uint32_t index, uint32_t slot) {
    Group& g = *s.group_;
    // Outside the prefix there is nothing to keep in step.
    if (slot >= g.n) return slot;
    ComponentStore& other = g.a == &s ? *g.b : *g.a;
    uint32_t o = other.find(index);
    uint32_t last = g.n - 1;
    s.swap_slots(slot, last);
    other.swap_slots(o, last);
    --g.n;
    ++slot_edits_;
    return last;
}

ComponentStore* World::tracked_store(TypeIndex id) {
    if (id >= tracked_types_.size()) tracked_types_.resize(id + 1);
    // Recorded even when no store exists yet: add_store reads it to start tracking a store made
    // later.
    tracked_types_[id] = true;
    ComponentStore* s = store(id);
    if (s) s->track();
    return s;
}

void World::make_removal_log(ComponentStore& s) {
    TypeIndex c = s.id();
    if (c >= removals_.size()) removals_.resize(c + 1);
    if (!removals_[c]) removals_[c] = std::make_unique<Messages<Entity>>();
    // The store keeps a plain pointer to the log, which stays valid when removals_ grows because
    // each log is its own allocation.
    s.removed_ = removals_[c].get();
}

void World::rebase_ticks() {
    if (tick_ - tick_base_ <= kRebaseKeep) return;
    // With base 0 and the tick at 3 << 30, delta is 2 << 30, and the newest offset becomes 1 <<
    // 30. The stores must shift by the same delta as the base, or their offsets would stand for
    // other ticks.
    Tick delta = tick_ - tick_base_ - kRebaseKeep;
    tick_base_ += delta;
    for (ComponentStore* s : ordered_stores_) s->rebase(delta);
}

bool World::remove_by_id(Entity e, TypeIndex component) {
    ComponentStore* s = store(component);
    if (!s || !alive(e)) return false;
    uint32_t slot = s->find(e.index);
    if (slot == ComponentStore::npos) return false;
    if (has_lifecycle_work(*s)) {
        // A hook asking for the same removal again gets false; the outer call goes on to erase the
        // value.
        if (!begin_removal(component, e)) return false;
        run_lifecycle(*s, Lifecycle::Replace, e);
        run_lifecycle(*s, Lifecycle::Remove, e);
        end_removal(component, e);
        slot = s->find(e.index);  // the hooks may have removed it
        if (slot == ComponentStore::npos) return false;
    }
    // Must come before the erase, because the next link is read from this store's own entry for
    // the entity.
    unlink_chain(*s, e.index);
    if (s->group_) slot = leave_group(*s, e.index, slot);
    s->erase_slot(slot);
    log_removal(*s, e);
    return true;
}

bool World::begin_removal(TypeIndex c, Entity e) {
    // Keyed by both, so a hook may still remove another component of this entity, or this
    // component from another entity.
    auto key = std::pair{c, e};
    if (std::find(impl_->removing.begin(), impl_->removing.end(), key) != impl_->removing.end()) return false;
    impl_->removing.push_back(key);
    return true;
}

void World::end_removal(TypeIndex c, Entity e) { std::erase(impl_->removing, std::pair{c, e}); }

void World::update_observed(ComponentStore& s) const {
    const auto& ev = s.events();
    // Bit positions follow the order of the Lifecycle enum, because lifecycle_possible tests 1 <<
    // what: Remove is 3, hence 8. Reordering the enum means changing these too.
    s.observed_ = uint8_t((observed(ev.add) ? 1 : 0) | (observed(ev.insert) ? 2 : 0) | (observed(ev.replace) ? 4 : 0) |
                          (observed(ev.remove) ? 8 : 0));
    if (s.observed_ && s.lifecycle_seen_) *s.lifecycle_seen_ = true;
}

void World::run_lifecycle_slow(ComponentStore& s, Lifecycle what, Entity e) {
    const auto& h = s.hooks_;
    const auto& ev = s.events();
    const std::function<void(World&, Entity)>* hook = nullptr;
    TypeIndex event = 0;
    switch (what) {
        case Lifecycle::Add: hook = &h.on_add; event = ev.add; break;
        case Lifecycle::Insert: hook = &h.on_insert; event = ev.insert; break;
        case Lifecycle::Replace: hook = &h.on_replace; event = ev.replace; break;
        case Lifecycle::Remove: hook = &h.on_remove; event = ev.remove; break;
    }
    // The hook may be empty here, since an observer bit alone is enough to reach this function.
    if (*hook) (*hook)(*this, e);
    // The store's bits stay set after the last observer is gone, so the lists are checked again.
    // Lifecycle events carry no data, hence the null.
    if (!impl_->observers.empty() && has_observers(event)) trigger_erased(event, e, nullptr);
}

void World::log_missing_resource(TypeIndex id, std::string_view name) const {
    const std::string_view system = running_system();
    // Returns before marking the type, so a lookup outside any system does not use up its one log
    // line.
    if (system.empty()) return;
    auto& logged = impl_->missing_logged;
    if (id >= logged.size()) logged.resize(id + 1);
    if (logged[id]) return;
    logged[id] = true;
    log::info(log::Target{"engine::ecs"}, "missing-resource: `{}` asked for by `{}`", name, system);
}

World::ResourceSlot* World::res_slot(TypeIndex id) const {
    // A removed resource leaves its slot behind with an empty box, which counts as absent.
    if (id >= resources_.size() || !resources_[id].box) return nullptr;
    return &resources_[id];
}

void World::put_resource(TypeIndex id, std::unique_ptr<ResourceBox> box, bool non_send) {
    if (id >= resources_.size()) resources_.resize(id + 1);
    auto& slot = resources_[id];
    Tick t = change_tick();
    // A resource added at tick 5 and replaced at 9 keeps added = 5 and gets changed = 9. After a
    // removal the box is null, so inserting again counts as an addition.
    box->ticks.added = slot.box ? slot.box->ticks.added : t;
    box->ticks.changed = t;
    slot.non_send = non_send;
    // Swap first: the old value's destructor may touch the world.
    auto old = std::exchange(slot.box, std::move(box));
}

std::unique_ptr<ResourceBox> World::take_resource(TypeIndex id) {
    if (id >= resources_.size()) return nullptr;
    return std::move(resources_[id].box);
}

void World::add_store(std::unique_ptr<ComponentStore> s) {
    TypeIndex id = s->id();
    // Chains store ordinals in 16 bits with kNoStore as the end marker, so no store may get that
    // ordinal.
    if (ordered_stores_.size() >= ComponentStore::kNoStore) throw std::length_error("too many component types");
    s->ordinal_ = uint16_t(ordered_stores_.size());
    // The store gets pointers to the world's own members, so it sees later changes to them, such
    // as a moved tick base.
    s->base_ = &tick_base_;
    s->world_ = this;
    s->lifecycle_seen_ = &lifecycle_seen_;
    if (s->hooks_set_) lifecycle_seen_ = true;
    s->ents_ = &entities_;
    s->edits_ = &slot_edits_;
    if (id < tracked_types_.size() && tracked_types_[id]) s->track();
    // Picks up observers that were added for this component before its store existed.
    update_observed(*s);
    // Taken before the move below: this table only borrows the store, while stores_ owns it.
    ordered_stores_.push_back(s.get());
    if (id >= stores_.size()) stores_.resize(id + 1);
    stores_[id] = std::move(s);
}

void World::add_message_buffer(MessageBuffer* m) { impl_->message_buffers.push_back(m); }

void World::update_messages() {
    for (auto* m : impl_->message_buffers) m->update();
    for (auto& r : removals_)
        if (r) r->update();
}

Commands World::commands() { return Commands(*this, commands_); }

void World::flush() { commands_.apply(*this); }

std::string_view ErrorContext::kind_text() const {
    switch (kind) {
        case Kind::System: return "system";
        case Kind::RunCondition: return "run condition";
        case Kind::Command: return "command";
        case Kind::Observer: return "observer";
        case Kind::SetUp: return "set-up";
    }
    return "system";
}

std::string ErrorContext::describe(const Error& e) const {
    return fmt::format("{} `{}`: {}", kind_text(), name, e.to_string());
}

void World::report_error(const Error& error, ErrorContext context) {
    // With an empty handler installed, the error is dropped.
    if (error_handler_) error_handler_(error, context);
}

void World::warn(const std::string& text) { ecs_log::warn(text); }

// --- observers ---

bool World::has_observers(TypeIndex event) const {
    auto it = impl_->observers.find(event);
    // Despawning an observed entity can empty a list without removing its key, so finding the key
    // is not enough.
    return it != impl_->observers.end() && !it->second.empty();
}

void World::add_observer_erased(TypeIndex event, Entity target, std::unique_ptr<System> s) {
    impl_->observers[event].push_back({target, std::shared_ptr<System>(std::move(s))});
    if (event >= observed_events_.size()) observed_events_.resize(event + 1);
    // Only the first observer of an event type needs this refresh. The flag is not cleared when
    // observers go, so it means "may have observers".
    if (!observed_events_[event]) {
        observed_events_[event] = true;
        for (ComponentStore* st : ordered_stores_) update_observed(*st);
    }
    if (target != Entity::PLACEHOLDER) ++impl_->observed[target];
}

void World::trigger_erased(TypeIndex event, Entity target, const void* ev) {
    auto it = impl_->observers.find(event);
    if (it == impl_->observers.end()) return;
    // Copy: an observer may add or remove observers.
    std::vector<std::shared_ptr<System>> run;
    // Global observers match any trigger; the others match only their own target. A trigger with
    // the placeholder as target therefore reaches just the global ones.
    for (auto& o : it->second)
        if (o.target == Entity::PLACEHOLDER || (target != Entity::PLACEHOLDER && o.target == target))
            run.push_back(o.system);
    TriggerInput in{ev, target};
    for (auto& s : run) {
        // Stops an observer whose run triggers its own event from recursing without end; the other
        // observers in the list still get their turn.
        if (s->depth() >= 32) {
            report_error(ErrorContext::Kind::Observer, s->name(), Error("it triggered itself too deeply"));
            continue;
        }
        if (auto why = s->validate(*this)) {
            report_error(ErrorContext::Kind::Observer, s->name(), Error(*why).with_context("did not run"));
            continue;
        }
        auto out = s->run(*this, &in);
        {
            const RunningSystemScope running(s->name());
            s->apply_deferred(*this);
        }
        // The observer's commands are applied before its error is reported, so a failed run keeps
        // the edits it had queued.
        flush();
        if (out.error) report_error(ErrorContext::Kind::Observer, s->name(), std::move(*out.error));
    }
}

// --- one-shot systems ---

SystemId World::register_boxed_system(std::unique_ptr<System> s) {
    uint32_t index;
    // A reused slot keeps its raised generation: after index 3 is unregistered once, the new id is
    // {3, 1} and the old {3, 0} no longer matches.
    if (!impl_->free_one_shots.empty()) {
        index = impl_->free_one_shots.back();
        impl_->free_one_shots.pop_back();
    } else {
        index = uint32_t(impl_->one_shots.size());
        impl_->one_shots.emplace_back();
    }
    auto& slot = impl_->one_shots[index];
    slot.system = std::move(s);
    slot.registered = true;
    return {index, slot.gen};
}

bool World::unregister_system(SystemId id) {
    if (id.index >= impl_->one_shots.size()) return false;
    auto& slot = impl_->one_shots[id.index];
    if (!slot.registered || slot.gen != id.gen) return false;
    slot.registered = false;
    ++slot.gen;
    // Moved to a local so the system is destroyed on return, after the slot and free list are up
    // to date. If it is running, run_system_erased frees the index when the run ends, so the slot
    // cannot be reused before then.
    auto dropped = std::move(slot.system);  // null when it unregisters itself while running
    if (dropped) impl_->free_one_shots.push_back(id.index);
    return true;
}

std::expected<void, RunError> World::run_system(SystemId id) { return run_system_erased(id, nullptr); }

std::expected<void, RunError> World::run_system_erased(SystemId id, void* input) {
    if (id.index >= impl_->one_shots.size() || !impl_->one_shots[id.index].registered ||
        impl_->one_shots[id.index].gen != id.gen)
        return std::unexpected(RunError{RunError::Kind::NotRegistered, "the system is not registered"});
    // Valid only until the system runs, since registering others can move the table; the slot is
    // looked up again afterwards.
    auto& slot = impl_->one_shots[id.index];
    if (!slot.system)
        return std::unexpected(RunError{RunError::Kind::Recursive, "the system is already running"});
    if (auto why = slot.system->validate(*this))
        return std::unexpected(RunError{RunError::Kind::InvalidParam, *why});
    // Take the system out while it runs: it may register others (the table may grow) or run itself.
    auto sys = std::move(slot.system);
    auto out = sys->run(*this, input);
    {
        const RunningSystemScope running(sys->name());
        sys->apply_deferred(*this);
    }
    flush();
    auto& back = impl_->one_shots[id.index];
    // False if the system unregistered itself during the run: it is then destroyed on return and
    // its index becomes free.
    if (back.registered && back.gen == id.gen)
        back.system = std::move(sys);
    else
        impl_->free_one_shots.push_back(id.index);
    // Checked last, so a failed system is already back in its slot and can be run again.
    if (out.error) return std::unexpected(RunError{RunError::Kind::Failed, out.error->to_string()});
    return {};
}

}  // namespace engine
