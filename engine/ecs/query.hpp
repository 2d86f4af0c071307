// Queries over the world's components: data terms (Entity, const C&, Mut<C>, Opt<const C>,
// Opt<Mut<C>>) and filters (With, Without, Changed, Added, Or). Iteration walks the smallest storage
// among the required components and tests the other terms per entity. Items are tuples of the data
// terms in order: `for (auto [e, t] : q)`. Structural changes made through World& while iterating
// (spawn, insert, remove) invalidate the iteration; systems make them through Commands instead.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <expected>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/ecs/mut.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

template <class... C> struct With {};
template <class... C> struct Without {};
template <class C> struct Changed {};
template <class C> struct Added {};
template <class... F> struct Or {};
template <class C> struct Opt {};

enum class QueryError { NoEntities, MultipleEntities };
std::string_view to_string(QueryError e);

struct QueryCtx {
    Tick last_run = 0, this_run = 0;
    TickWindow win;
};

namespace query_detail {

struct Plan {
    const ComponentStore* driver = nullptr;
    bool empty = false;
    std::array<const ComponentStore*, 16> required{};
    size_t n_required = 0;
    void require(const ComponentStore* s) {
        if (!s) {
            empty = true;
            return;
        }
        if (n_required < required.size()) required[n_required++] = s;
        if (!driver || s->size() < driver->size()) driver = s;
    }
    // A pair kept packed (World::pack) whose two stores are both required: iterating its shared
    // prefix visits exactly the entities that have both, each in step with its partner.
    const PackedPair* packed_pair() const {
        for (size_t i = 0; i < n_required; ++i) {
            const PackedPair* g = required[i]->packed();
            if (!g) continue;
            const ComponentStore* other = g->a == required[i] ? g->b : g->a;
            for (size_t j = 0; j < n_required; ++j)
                if (required[j] == other && g->n <= driver->size()) return g;
        }
        return nullptr;
    }
};

// The entity being matched: its index, and its slot in the driving store (which the driving term
// takes as is instead of looking it up again).
struct At {
    uint32_t index;
    const ComponentStore* driver = nullptr;
    uint32_t dense = 0;
    const ComponentStore* partner = nullptr;  // packed with the driver: the entity is at `dense` there too
};
[[gnu::always_inline]] inline uint32_t slot_of(const ComponentStore* s, const At& at) {
    if (!s) return ComponentStore::npos;
    if (s == at.driver || s == at.partner) return at.dense;
    // Stores filled together (or packed in step, see World::pack) hold the entity at the same slot:
    // one compare against a sequentially read array instead of the two-level lookup.
    if (s->in_step(at.dense, at.index)) return at.dense;
    return s->find(at.index);
}
inline bool has(const ComponentStore* s, const At& at) { return s && slot_of(s, at) != ComponentStore::npos; }

// Whether store s holds the driver's entities at slots [i, end) (so a whole run of slots needs no
// test per entity for it): the driver itself, its packed partner, or a store filled in step with it.
inline bool in_step_run(const ComponentStore* s, const ComponentStore* driver, const ComponentStore* partner, size_t i,
                        size_t end) {
    if (!s) return false;
    if (s == driver || s == partner) return true;
    if (s->size() < end) return false;
    return std::memcmp(driver->indices().data() + i, s->indices().data() + i, (end - i) * sizeof(uint32_t)) == 0;
}

// A value found while walking one page of driving slots: an entity at the driving slot reads it from
// the store's page taken for the run (`base`), any other by its slot.
template <class C>
[[gnu::always_inline]] inline C* value_at(Storage<C>* s, uint32_t slot, uint32_t dense, void* base) {
    if (slot == dense) return static_cast<C*>(base) + (dense & kValuePageMask);
    return &s->at(slot);
}

template <class T>
struct Term;

template <>
struct Term<Entity> {
    static constexpr bool data = true;
    using Item = Entity;
    struct State {};
    static State make(World&) { return {}; }
    static void require(const State&, Plan&) {}
    static bool test(const State&, const At&, const QueryCtx&, uint32_t&) { return true; }
    static bool test_aligned(const State&, uint32_t, const QueryCtx&, uint32_t&) { return true; }
    [[gnu::always_inline]] static Item fetch(const State&, Entity e, uint32_t, const QueryCtx&) { return e; }
};

template <class C>
struct Term<const C&> {
    static constexpr bool data = true;
    using Item = const C&;
    struct State {
        Storage<C>* s;
    };
    static State make(World& w) { return {w.typed_store<C>()}; }
    static void require(const State& st, Plan& p) { p.require(st.s); }
    static const ComponentStore* drives(const State& st) { return st.s; }
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return slot != ComponentStore::npos;
    }
    static bool aligned(const State& st, const ComponentStore* d, const ComponentStore* p, size_t i, size_t end) {
        return in_step_run(st.s, d, p, i, end);
    }
    [[gnu::always_inline]] static bool test_aligned(const State&, uint32_t dense, const QueryCtx&, uint32_t& slot) {
        slot = dense;
        return true;
    }
    [[gnu::always_inline]] static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx&) { return st.s->at(slot); }
    [[gnu::always_inline]] static Item fetch_paged(const State& st, Entity, uint32_t slot, uint32_t dense, void* base, const QueryCtx&) {
        return *value_at(st.s, slot, dense, base);
    }
};

template <class C>
struct Term<Mut<C>> {
    static constexpr bool data = true;
    using Item = Mut<C>;
    struct State {
        Storage<C>* s;
    };
    static State make(World& w) { return {w.tracked_typed_store<C>()}; }
    static void require(const State& st, Plan& p) { p.require(st.s); }
    static const ComponentStore* drives(const State& st) { return st.s; }
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return slot != ComponentStore::npos;
    }
    static bool aligned(const State& st, const ComponentStore* d, const ComponentStore* p, size_t i, size_t end) {
        return in_step_run(st.s, d, p, i, end);
    }
    [[gnu::always_inline]] static bool test_aligned(const State&, uint32_t dense, const QueryCtx&, uint32_t& slot) {
        slot = dense;
        return true;
    }
    [[gnu::always_inline]] static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        return Mut<C>(&st.s->at(slot), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot), c.win);
    }
    [[gnu::always_inline]] static Item fetch_paged(const State& st, Entity, uint32_t slot, uint32_t dense, void* base, const QueryCtx& c) {
        return Mut<C>(value_at(st.s, slot, dense, base), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot),
                      c.win);
    }
};

template <class C>
struct Term<Opt<const C>> {
    static constexpr bool data = true;
    using Item = const C*;
    struct State {
        Storage<C>* s;
    };
    static State make(World& w) { return {w.typed_store<C>()}; }
    static void require(const State&, Plan&) {}
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return true;
    }
    [[gnu::always_inline]] static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx&) {
        return slot == ComponentStore::npos ? nullptr : &st.s->at(slot);
    }
    [[gnu::always_inline]] static Item fetch_paged(const State& st, Entity, uint32_t slot, uint32_t dense, void* base, const QueryCtx&) {
        return slot == ComponentStore::npos ? nullptr : value_at(st.s, slot, dense, base);
    }
};

template <class C>
struct Term<Opt<Mut<C>>> {
    static constexpr bool data = true;
    using Item = std::optional<Mut<C>>;
    struct State {
        Storage<C>* s;
    };
    static State make(World& w) { return {w.tracked_typed_store<C>()}; }
    static void require(const State&, Plan&) {}
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return true;
    }
    [[gnu::always_inline]] static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        if (slot == ComponentStore::npos) return std::nullopt;
        return Mut<C>(&st.s->at(slot), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot), c.win);
    }
    [[gnu::always_inline]] static Item fetch_paged(const State& st, Entity, uint32_t slot, uint32_t dense, void* base, const QueryCtx& c) {
        if (slot == ComponentStore::npos) return std::nullopt;
        return Mut<C>(value_at(st.s, slot, dense, base), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot),
                      c.win);
    }
};

template <class... C>
struct Term<With<C...>> {
    static constexpr bool data = false;
    struct State {
        std::array<const ComponentStore*, sizeof...(C)> s;
    };
    static State make(World& w) { return {{w.store(type_index<C>())...}}; }
    static void require(const State& st, Plan& p) {
        for (auto* s : st.s) p.require(s);
    }
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t&) {
        for (auto* s : st.s)
            if (!has(s, at)) return false;
        return true;
    }
    static bool aligned(const State& st, const ComponentStore* d, const ComponentStore* p, size_t i, size_t end) {
        for (auto* s : st.s)
            if (!in_step_run(s, d, p, i, end)) return false;
        return true;
    }
    [[gnu::always_inline]] static bool test_aligned(const State&, uint32_t, const QueryCtx&, uint32_t&) { return true; }
};

template <class... C>
struct Term<Without<C...>> {
    static constexpr bool data = false;
    struct State {
        std::array<const ComponentStore*, sizeof...(C)> s;
    };
    static State make(World& w) { return {{w.store(type_index<C>())...}}; }
    static void require(const State&, Plan&) {}
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx&, uint32_t&) {
        for (auto* s : st.s)
            if (has(s, at)) return false;
        return true;
    }
};

template <class C, bool Add>
struct TickTerm {
    static constexpr bool data = false;
    struct State {
        const ComponentStore* s;
    };
    static State make(World& w) { return {w.tracked_store(type_index<C>())}; }
    static void require(const State& st, Plan& p) { p.require(st.s); }
    static const ComponentStore* drives(const State& st) { return st.s; }
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx& c, uint32_t&) {
        if (!st.s) return false;
        uint32_t slot = slot_of(st.s, at);
        if (slot == ComponentStore::npos) return false;
        return c.win.after(Add ? st.s->tracked_added(slot) : st.s->tracked_changed(slot));
    }
    static bool aligned(const State& st, const ComponentStore* d, const ComponentStore* p, size_t i, size_t end) {
        return in_step_run(st.s, d, p, i, end);
    }
    [[gnu::always_inline]] static bool test_aligned(const State& st, uint32_t dense, const QueryCtx& c, uint32_t&) {
        return c.win.after(Add ? st.s->tracked_added(dense) : st.s->tracked_changed(dense));
    }
};
template <class C>
struct Term<Changed<C>> : TickTerm<C, false> {};
template <class C>
struct Term<Added<C>> : TickTerm<C, true> {};

template <class... F>
struct Term<Or<F...>> {
    static constexpr bool data = false;
    struct State {
        std::tuple<typename Term<F>::State...> s;
    };
    static State make(World& w) { return {{Term<F>::make(w)...}}; }
    static void require(const State&, Plan&) {}
    [[gnu::always_inline]] static bool test(const State& st, const At& at, const QueryCtx& c, uint32_t&) {
        uint32_t unused = 0;
        return std::apply([&](const auto&... s) { return (Term<F>::test(s, at, c, unused) || ...); }, st.s);
    }
};

// The store a term can drive iteration from (a single required component), or null.
template <class T>
const ComponentStore* drives_of(const typename Term<T>::State& st) {
    if constexpr (requires { Term<T>::drives(st); })
        return Term<T>::drives(st);
    else
        return nullptr;
}

// Whether every store a term tests holds the driver's entities over a run of slots (terms that test
// no store, or test it otherwise, such as Without and Opt, keep their own test).
template <class T>
bool aligned_of(const typename Term<T>::State& st, const ComponentStore* d, const ComponentStore* p, size_t i,
                size_t end) {
    if constexpr (requires { Term<T>::aligned(st, d, p, i, end); })
        return Term<T>::aligned(st, d, p, i, end);
    else
        return true;
}

// Whether a term matches every entity of a run its stores are aligned over (see aligned_of).
template <class T>
inline constexpr bool always_aligned = false;
template <>
inline constexpr bool always_aligned<Entity> = true;
template <class C>
inline constexpr bool always_aligned<const C&> = true;
template <class C>
inline constexpr bool always_aligned<Mut<C>> = true;
template <class... C>
inline constexpr bool always_aligned<With<C...>> = true;

// Whether a term reads values from pages (a component's data term, markers aside).
template <class T>
inline constexpr bool has_pages = false;
template <class T>
    requires requires(const typename Term<T>::State& st) { Term<T>::fetch_paged(st, Entity{}, 0u, 0u, nullptr, QueryCtx{}); }
inline constexpr bool has_pages<T> = std::remove_pointer_t<decltype(typename Term<T>::State{}.s)>::kPaged;

// The values of one page of a data term's store (see Query::walk), or null.
template <class T>
void* page_base_of(const typename Term<T>::State& st, size_t page) {
    if constexpr (has_pages<T>)
        return st.s ? static_cast<void*>(st.s->page_values(page)) : nullptr;
    else
        return nullptr;
}

template <class T>
[[gnu::always_inline]] inline auto fetch_one_paged(const typename Term<T>::State& st, Entity e, uint32_t slot, uint32_t dense, void* base,
                     const QueryCtx& c) {
    if constexpr (!Term<T>::data)
        return std::tuple<>();
    else if constexpr (has_pages<T>)
        return std::tuple<typename Term<T>::Item>(Term<T>::fetch_paged(st, e, slot, dense, base, c));
    else
        return std::tuple<typename Term<T>::Item>(Term<T>::fetch(st, e, slot, c));
}

template <class T>
[[gnu::always_inline]] inline auto fetch_one(const typename Term<T>::State& st, Entity e, uint32_t slot, const QueryCtx& c) {
    if constexpr (Term<T>::data)
        return std::tuple<typename Term<T>::Item>(Term<T>::fetch(st, e, slot, c));
    else
        return std::tuple<>();
}

}  // namespace query_detail

template <class... T>
class Query {
    template <class X>
    using TermOf = query_detail::Term<X>;

public:
    using Item = decltype(std::tuple_cat(
        std::declval<decltype(query_detail::fetch_one<T>(std::declval<typename TermOf<T>::State>(),
                                                          Entity{}, 0u, QueryCtx{}))>()...));
    // The slot of each term's component for the entity at hand (found while matching).
    using Slots = std::array<uint32_t, sizeof...(T)>;
    using States = std::tuple<typename TermOf<T>::State...>;
    // Each data term's values of the page at hand (null: looked up by slot).
    using Bases = std::array<void*, sizeof...(T)>;

    Query(World& w, Tick last_run, Tick this_run)
        : world_(&w), ctx_{last_run, this_run, w.tick_window(last_run, this_run)}, states_{TermOf<T>::make(w)...} {
        query_detail::Plan p;
        std::apply([&](const auto&... s) { (TermOf<T>::require(s, p), ...); }, states_);
        empty_ = p.empty;
        driver_ = p.driver;
        if (!empty_ && driver_) {
            if ((pair_ = p.packed_pair())) {
                driver_ = pair_->a;
                partner_ = pair_->b;
            }
        }
        find_driver_term();
        if (pair_ && driver_term_ == kNoTerm) {  // drive from whichever of the two a term owns
            std::swap(driver_, partner_);
            find_driver_term();
        }
    }

    // A cursor over runs of driving slots, like for_each's walk: a run ends at a page boundary, and
    // within it each data term whose entity sits at the driving slot reads its value from the page
    // taken when the run began; where every store a term tests holds the driver's entities over the
    // whole run, no per-entity test is made. Any structural edit made through World& meanwhile (the
    // world's count of slot edits moved) plans the run again from the slot at hand, so a removal
    // never pairs an entity with another's value. The iterator reads the term states through the
    // query, which outlives it.
    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        // The bound is fixed here: entities added meanwhile are not visited.
        explicit iterator(const Query* q) : q_(q), i_(0), n_(q->span()) {
            if (q->driver_) edits_ = q->driver_->slot_edits();
            skip();
        }
        [[gnu::always_inline]] Item operator*() const {
            const Query& q = *q_;
            if (!q.driver_) return Query::fetch_with(q.states_, q.world_->entities().at(uint32_t(i_)), slots_, q.ctx_);
            // Only an Entity term needs the id's generation.
            const Entity e = kWantsEntity ? q.driver_->entity_at(uint32_t(i_)) : Entity{};
            if (fast_ || (aligned_ && paged_))
                return Query::fetch_aligned(q.states_, e, slots_, uint32_t(i_), bases_, q.ctx_,
                                            std::index_sequence_for<T...>{});
            if (paged_)
                return Query::fetch_paged<kNoTerm>(q.states_, e, slots_, uint32_t(i_), bases_, q.ctx_,
                                                   std::index_sequence_for<T...>{});
            return Query::fetch_with(q.states_, e, slots_, q.ctx_);
        }
        [[gnu::always_inline]] iterator& operator++() {
            ++i_;
            if (!(fast_ && i_ < end_ && *edits_ == edits_at_)) [[unlikely]]
                skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        [[gnu::always_inline]] void skip() {
            const Query& q = *q_;
            if (!q.driver_) {
                n_ = std::min(n_, size_t(q.world_->entities().capacity()));
                for (; i_ < n_; ++i_)
                    if (q.world_->entities().alive_index(uint32_t(i_)) &&
                        Query::match_with(q.states_, {uint32_t(i_)}, q.ctx_, slots_))
                        return;
                i_ = kEnd;
                return;
            }
            for (;; ++i_) {
                if (i_ >= end_ || *edits_ != edits_at_) [[unlikely]]
                    if (!plan()) {
                        i_ = kEnd;
                        return;
                    }
                if (aligned_) {
                    // When every term takes the driving slot over an aligned run, the item needs no
                    // slot noted.
                    Slots unused;
                    if (Query::match_aligned<kNoTerm>(q.states_, q.driver_->index_at(uint32_t(i_)), uint32_t(i_),
                                                      q.driver_, q.partner_, q.ctx_, kAllAligned ? unused : slots_,
                                                      std::index_sequence_for<T...>{}))
                        return;
                } else if (Query::match_with(q.states_, {q.driver_->index_at(uint32_t(i_)), q.driver_, uint32_t(i_),
                                                         q.partner_},
                                             q.ctx_, slots_)) {
                    return;
                }
            }
        }
        // Plans the run that holds slot i_; false past the last slot.
        [[gnu::always_inline]] bool plan() {
            const Query& q = *q_;
            const ComponentStore* d = q.driver_;
            n_ = std::min(n_, d->size());  // removals through World& may shrink the storage
            if (q.pair_) n_ = std::min(n_, size_t(q.pair_->n));
            if (i_ >= n_) return false;
            const size_t page = i_ >> kValuePageBits;
            end_ = std::min(n_, (page + 1) << kValuePageBits);
            edits_at_ = *edits_;
            paged_ = Query::page_bases(q.states_, page, bases_, std::index_sequence_for<T...>{});
            aligned_ = Query::aligned_run(q.states_, d, q.partner_, i_, end_, std::index_sequence_for<T...>{});
            fast_ = kAllAligned && aligned_ && paged_;
            return true;
        }
        const Query* q_ = nullptr;
        size_t i_ = kEnd, end_ = 0, n_ = 0;  // the slot at hand, the end of its run, the bound
        const uint64_t* edits_ = nullptr;
        uint64_t edits_at_ = 0;  // the count of slot edits when the run was planned
        Bases bases_{};
        Slots slots_{};
        // paged_: every data term has the run's page; aligned_: every tested store holds the driver's
        // entities over the run; fast_: both, and no term needs a test or a noted slot there.
        bool paged_ = false, aligned_ = false, fast_ = false;
    };

    iterator begin() const { return empty_ ? end() : iterator(this); }
    iterator end() const { return iterator(); }

    // Calls f with the data terms of every matching entity, as separate arguments:
    // `q.for_each([](Mut<Position> p, const Velocity& v) { p.edit().x += v.x; })`. The same visit
    // as a range-for, with the whole loop in one place so the term states stay in registers.
    template <class F>
    void for_each(F&& f) const {
        if (empty_) return;
        if (driver_ && visit_driving<true>(f)) return;
        for_each_item(f);
    }

    // The item of one entity, if it matches.
    std::optional<Item> get(Entity e) const {
        Slots slots{};
        if (empty_ || !world_->alive(e) || !matches(e.index, slots)) return std::nullopt;
        return fetch(e, slots);
    }
    bool contains(Entity e) const {
        Slots slots{};
        return !empty_ && world_->alive(e) && matches(e.index, slots);
    }
    // The item of the only matching entity.
    std::expected<Item, QueryError> single() const {
        auto it = begin();
        if (it == end()) return std::unexpected(QueryError::NoEntities);
        auto item = *it;
        if (++it != end()) return std::unexpected(QueryError::MultipleEntities);
        return item;
    }
    bool is_empty() const { return begin() == end(); }
    size_t count() const {
        if (empty_) return 0;
        size_t n = 0;
        auto one = [&n] { ++n; };
        if (driver_ && visit_driving<false>(one)) return n;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }

private:
    static constexpr size_t kEnd = ~size_t(0);
    static constexpr size_t kNoTerm = ~size_t(0);

    // for_each through the iterator (no driver, or no term owns it), kept apart from the driving loop
    // so the two do not share one body.
    template <class F>
    [[gnu::noinline]] void for_each_item(F& f) const {
        for (auto item : *this) std::apply(f, std::move(item));
    }
    size_t span() const {
        if (!driver_) return world_->entities().capacity();
        return pair_ ? std::min(driver_->size(), size_t(pair_->n)) : driver_->size();
    }
    void find_driver_term() {
        driver_term_ = kNoTerm;
        [&]<size_t... I>(std::index_sequence<I...>) {
            ((driver_term_ == kNoTerm && driver_ && query_detail::drives_of<T>(std::get<I>(states_)) == driver_
                  ? (void)(driver_term_ = I)
                  : (void)0),
             ...);
        }(std::index_sequence_for<T...>{});
    }
    // Whether the item needs the entity id (an Entity term): a packed pair is walked without reading
    // the ids otherwise.
    static constexpr bool kWantsEntity = (std::is_same_v<T, Entity> || ...);
    // Whether every term matches every entity of an aligned run (no tick to compare, nothing to
    // exclude), taking the driving slot as its own.
    static constexpr bool kAllAligned = (query_detail::always_aligned<T> && ...);

    // A loop specialised for the term that owns the driving store: that term takes the slot as is,
    // the compiler sees which terms need a lookup. Calls f with the item (Fetch) or with nothing for
    // each match; false when no term owns the driver.
    template <bool Fetch, class F>
    bool visit_driving(F& f) const {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return ((driver_term_ == I && (drive_from<I, Fetch>(f), true)) || ...);
        }(std::index_sequence_for<T...>{});
    }
    template <size_t D, bool Fetch, class F>
    void drive_from(F& f) const {
        if (pair_)
            walk<D, Fetch, true>(f);
        else
            walk<D, Fetch, false>(f);
    }
    // One page of driving slots at a time. Within a page every data term whose entity sits at the
    // driving slot reads its value from the page it took once, by a plain offset. The first page
    // moves while it grows (an insert through World& between items), and a store may lack a page
    // the driver has: those pages look every value up by its slot.
    // How a run of slots within one page is matched and read: every value looked up by its slot;
    // values at the driving slot read from the run's pages; or, every store a term tests known to
    // hold the driver's entities over the whole run, with no per-entity test for those.
    enum class Mode { Lookup, Paged, Aligned };
    template <size_t D, bool Fetch, bool Paired, class F>
    void walk(F& f) const {
        const States st = states_;
        const QueryCtx ctx = ctx_;
        const ComponentStore* driver = driver_;
        const ComponentStore* partner = Paired ? partner_ : nullptr;
        const PackedPair* pair = pair_;
        const size_t n = span();
        for (size_t i = 0; i < n && i < driver->size();) {
            const size_t page = i >> kValuePageBits;
            size_t end = std::min({n, (page + 1) << kValuePageBits, driver->size()});
            if constexpr (Paired) end = std::min(end, size_t(pair->n));
            Bases bases{};
            const bool paged = page != 0 && page_bases(st, page, bases, std::index_sequence_for<T...>{});
            if (paged && aligned_run(st, driver, partner, i, end, std::index_sequence_for<T...>{}))
                i = run<D, Fetch, Paired, Mode::Aligned>(f, st, ctx, driver, partner, pair, i, end, bases);
            else if (paged)
                i = run<D, Fetch, Paired, Mode::Paged>(f, st, ctx, driver, partner, pair, i, end, bases);
            else
                i = run<D, Fetch, Paired, Mode::Lookup>(f, st, ctx, driver, partner, pair, i, end, bases);
            if constexpr (Paired)
                if (i >= pair->n) return;
        }
    }
    template <size_t D, bool Fetch, bool Paired, Mode M, class F>
    static size_t run(F& f, const States& st, const QueryCtx& ctx, const ComponentStore* driver,
                      const ComponentStore* partner, const PackedPair* pair, size_t i, size_t end, const Bases& bases) {
        // A structural edit made from inside the loop (through World&) ends an aligned run: the
        // caller looks at the slots again. The count is read once per entity, which costs nothing
        // when the loop body cannot reach the world. Every change of the driver's size or of the
        // packed prefix moves the count, so the aligned run keeps to the bound it was planned with;
        // the other runs test the live sizes (removals through World& may shrink the driver or the
        // packed prefix).
        const uint64_t* edits = driver->slot_edits();
        const uint64_t edits_at_start = *edits;
        const uint32_t* ids = driver->indices().data();
        for (; i < end && (M == Mode::Aligned || (i < driver->size() && (!Paired || i < pair->n))); ++i) {
            if constexpr (M == Mode::Aligned)
                if (*edits != edits_at_start) return i;
            const uint32_t index = M == Mode::Aligned ? ids[i] : driver->index_at(uint32_t(i));
            Slots slots;
            bool match;
            if constexpr (M == Mode::Aligned)
                match = match_aligned<D>(st, index, uint32_t(i), driver, partner, ctx, slots,
                                         std::index_sequence_for<T...>{});
            else
                match = match_driving<D>(st, index, uint32_t(i), driver, partner, ctx, slots,
                                         std::index_sequence_for<T...>{});
            if (!match) continue;
            if constexpr (Fetch) {
                Entity e = kWantsEntity ? driver->entity_at(uint32_t(i)) : Entity{index, 0};
                if constexpr (M != Mode::Lookup)
                    std::apply(f, fetch_paged<D>(st, e, slots, uint32_t(i), bases, ctx, std::index_sequence_for<T...>{}));
                else
                    std::apply(f, fetch_with(st, e, slots, ctx));
            } else {
                f();
            }
        }
        return i;
    }
    template <size_t... I>
    static bool aligned_run(const States& st, const ComponentStore* d, const ComponentStore* p, size_t i, size_t end,
                            std::index_sequence<I...>) {
        return (query_detail::aligned_of<T>(std::get<I>(st), d, p, i, end) && ...);
    }
    // The match over an aligned run: terms that test stores take the driving slot as is.
    template <size_t D, size_t... I>
    [[gnu::always_inline]] static bool match_aligned(const States& st, uint32_t index, uint32_t dense, const ComponentStore* driver,
                              const ComponentStore* partner, const QueryCtx& c, Slots& slots, std::index_sequence<I...>) {
        auto one = [&]<size_t J>(std::integral_constant<size_t, J>) {
            using X = std::tuple_element_t<J, std::tuple<T...>>;
            if constexpr (requires { TermOf<X>::test_aligned(std::get<J>(st), dense, c, slots[J]); })
                return TermOf<X>::test_aligned(std::get<J>(st), dense, c, slots[J]);
            else
                return TermOf<X>::test(
                    std::get<J>(st),
                    query_detail::At{index, J == D ? query_detail::drives_of<X>(std::get<J>(st)) : driver, dense, partner},
                    c, slots[J]);
        };
        return (one(std::integral_constant<size_t, I>{}) && ...);
    }
    // Each data term's values of this page; false when a data term's store has none.
    template <size_t... I>
    static bool page_bases(const States& st, size_t page, Bases& bases, std::index_sequence<I...>) {
        return ((bases[I] = query_detail::page_base_of<T>(std::get<I>(st), page),
                 !query_detail::Term<T>::data || bases[I] || !query_detail::has_pages<T>) &&
                ...);
    }
    template <size_t D, size_t... I>
    [[gnu::always_inline]] static Item fetch_paged(const States& st, Entity e, const Slots& slots, uint32_t dense, const Bases& bases,
                            const QueryCtx& c, std::index_sequence<I...>) {
        return std::tuple_cat(
            query_detail::fetch_one_paged<T>(std::get<I>(st), e, I == D ? dense : slots[I], dense, bases[I], c)...);
    }
    // The items of an aligned run: a term that matched by test_aligned holds its value at the driving
    // slot, so it reads the page without looking at the slot it noted.
    template <size_t... I>
    [[gnu::always_inline]] static Item fetch_aligned(const States& st, Entity e, const Slots& slots, uint32_t dense, const Bases& bases,
                              const QueryCtx& c, std::index_sequence<I...>) {
        auto one = [&]<size_t J>(std::integral_constant<size_t, J>) {
            using X = std::tuple_element_t<J, std::tuple<T...>>;
            if constexpr (requires { TermOf<X>::test_aligned(std::get<J>(st), dense, c, std::declval<uint32_t&>()); })
                return query_detail::fetch_one_paged<X>(std::get<J>(st), e, dense, dense, bases[J], c);
            else
                return query_detail::fetch_one_paged<X>(std::get<J>(st), e, slots[J], dense, bases[J], c);
        };
        return std::tuple_cat(one(std::integral_constant<size_t, I>{})...);
    }
    // The driving term is told its store is the driver without a compare; every other term over the
    // same store (a Changed<C> beside a C) sees it through the driver pointer.
    template <size_t D, size_t... I>
    static bool match_driving(const States& st, uint32_t index, uint32_t dense, const ComponentStore* driver,
                              const ComponentStore* partner, const QueryCtx& c, Slots& slots,
                              std::index_sequence<I...>) {
        return (TermOf<T>::test(std::get<I>(st),
                                query_detail::At{index, I == D ? query_detail::drives_of<T>(std::get<I>(st)) : driver,
                                                 dense, partner},
                                c, slots[I]) &&
                ...);
    }
    bool matches(uint32_t index, Slots& slots) const { return match_with(states_, {index}, ctx_, slots); }
    Item fetch(Entity e, const Slots& slots) const { return fetch_with(states_, e, slots, ctx_); }

    [[gnu::always_inline]] static bool match_with(const States& st, const query_detail::At& at, const QueryCtx& c, Slots& slots) {
        return match_impl(st, at, c, slots, std::index_sequence_for<T...>{});
    }
    template <size_t... I>
    [[gnu::always_inline]] static bool match_impl(const States& st, const query_detail::At& at, const QueryCtx& c, Slots& slots,
                           std::index_sequence<I...>) {
        return (TermOf<T>::test(std::get<I>(st), at, c, slots[I]) && ...);
    }
    [[gnu::always_inline]] static Item fetch_with(const States& st, Entity e, const Slots& slots, const QueryCtx& c) {
        return fetch_impl(st, e, slots, c, std::index_sequence_for<T...>{});
    }
    template <size_t... I>
    [[gnu::always_inline]] static Item fetch_impl(const States& st, Entity e, const Slots& slots, const QueryCtx& c,
                           std::index_sequence<I...>) {
        return std::tuple_cat(query_detail::fetch_one<T>(std::get<I>(st), e, slots[I], c)...);
    }

    World* world_;
    QueryCtx ctx_;
    std::tuple<typename TermOf<T>::State...> states_;
    const ComponentStore* driver_ = nullptr;
    const ComponentStore* partner_ = nullptr;  // packed with the driver, when a kept pair drives
    const PackedPair* pair_ = nullptr;
    size_t driver_term_ = kNoTerm;  // the term whose store drives, when one term owns it
    bool empty_ = false;
};

template <class... T>
Query<T...> World::query() {
    return Query<T...>(*this, last_run(), change_tick());
}

}  // namespace engine
