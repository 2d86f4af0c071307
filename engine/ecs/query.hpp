// Queries over the world's components: data terms (Entity, const C&, Mut<C>, Opt<const C>,
// Opt<Mut<C>>) and filters (With, Without, Changed, Added, Or). Iteration walks the smallest storage
// among the required components and tests the other terms per entity. Items are tuples of the data
// terms in order: `for (auto [e, t] : q)`. Structural changes made through World& while iterating
// (spawn, insert, remove) invalidate the iteration; systems make them through Commands instead.
#pragma once

#include <algorithm>
#include <array>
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
inline uint32_t slot_of(const ComponentStore* s, const At& at) {
    if (!s) return ComponentStore::npos;
    if (s == at.driver || s == at.partner) return at.dense;
    // Stores filled together (or packed in step, see World::pack) hold the entity at the same slot:
    // one compare against a sequentially read array instead of the two-level lookup.
    if (s->in_step(at.dense, at.index)) return at.dense;
    return s->find(at.index);
}
inline bool has(const ComponentStore* s, const At& at) { return s && slot_of(s, at) != ComponentStore::npos; }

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
    static Item fetch(const State&, Entity e, uint32_t, const QueryCtx&) { return e; }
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
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return slot != ComponentStore::npos;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx&) { return st.s->at(slot); }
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
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return slot != ComponentStore::npos;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        return Mut<C>(&st.s->at(slot), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot), c.win);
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
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return true;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx&) {
        return slot == ComponentStore::npos ? nullptr : &st.s->at(slot);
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
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return true;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        if (slot == ComponentStore::npos) return std::nullopt;
        return Mut<C>(&st.s->at(slot), st.s->tracked_changed_at(slot), st.s->tracked_added_at(slot), c.win);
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
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t&) {
        for (auto* s : st.s)
            if (!has(s, at)) return false;
        return true;
    }
};

template <class... C>
struct Term<Without<C...>> {
    static constexpr bool data = false;
    struct State {
        std::array<const ComponentStore*, sizeof...(C)> s;
    };
    static State make(World& w) { return {{w.store(type_index<C>())...}}; }
    static void require(const State&, Plan&) {}
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t&) {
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
    static bool test(const State& st, const At& at, const QueryCtx& c, uint32_t&) {
        if (!st.s) return false;
        uint32_t slot = slot_of(st.s, at);
        if (slot == ComponentStore::npos) return false;
        return c.win.after(Add ? st.s->tracked_added(slot) : st.s->tracked_changed(slot));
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
    static bool test(const State& st, const At& at, const QueryCtx& c, uint32_t&) {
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

template <class T>
auto fetch_one(const typename Term<T>::State& st, Entity e, uint32_t slot, const QueryCtx& c) {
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

    // Keeps its own copy of the term states and the driving store, so the loop does not reach back
    // through the query for every entity.
    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        // The bound is fixed here: entities added meanwhile are not visited.
        iterator(const Query* q, size_t i)
            : states_(q->states_),
              ctx_(q->ctx_),
              driver_(q->driver_),
              partner_(q->partner_),
              pair_(q->pair_),
              world_(q->world_),
              i_(i),
              n_(q->span()) {
            skip();
        }
        Item operator*() const {
            Entity e = world_->entities().at(driver_ ? *ids_ : uint32_t(i_));
            return Query::fetch_with(states_, e, slots_, ctx_);
        }
        [[gnu::always_inline]] iterator& operator++() {
            ++i_;
            if (driver_) ++ids_;
            skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        [[gnu::always_inline]] void skip() {
            if (driver_) {
                n_ = std::min(n_, driver_->size());  // removals through World& may shrink the storage
                if (pair_) n_ = std::min(n_, size_t(pair_->n));
                // One page of ids at a time, read through a plain pointer kept between items. The
                // first page moves while it grows (an insert through World& between items), so
                // there the pointer is taken again.
                while (i_ < n_) {
                    if (i_ >= run_end_ || i_ < IndexColumn::kPage) {
                        size_t len;
                        ids_ = driver_->indices().run_at(i_, len);
                        run_end_ = i_ + len;
                    }
                    const size_t end = std::min(n_, run_end_);
                    for (; i_ < end; ++i_, ++ids_)
                        if (Query::match_with(states_, {*ids_, driver_, uint32_t(i_), partner_}, ctx_, slots_))
                            return;
                }
            } else {
                n_ = std::min(n_, size_t(world_->entities().capacity()));
                for (; i_ < n_; ++i_)
                    if (world_->entities().alive_index(uint32_t(i_)) &&
                        Query::match_with(states_, {uint32_t(i_)}, ctx_, slots_))
                        return;
            }
            i_ = kEnd;
        }
        std::tuple<typename TermOf<T>::State...> states_{};
        QueryCtx ctx_{};
        const ComponentStore* driver_ = nullptr;
        const ComponentStore* partner_ = nullptr;
        const PackedPair* pair_ = nullptr;
        const World* world_ = nullptr;
        size_t i_ = kEnd, n_ = 0;
        const uint32_t* ids_ = nullptr;  // the driver's id of slot i_ while i_ < run_end_
        size_t run_end_ = 0;
        Slots slots_{};
    };

    iterator begin() const { return empty_ ? end() : iterator(this, 0); }
    iterator end() const { return iterator(); }

    // Calls f with the data terms of every matching entity, as separate arguments:
    // `q.for_each([](Mut<Position> p, const Velocity& v) { p.edit().x += v.x; })`. The same visit
    // as a range-for, with the whole loop in one place so the term states stay in registers.
    template <class F>
    void for_each(F&& f) const {
        if (empty_) return;
        if (!driver_) {
            for (auto item : *this) std::apply(f, std::move(item));
            return;
        }
        if (visit_driving<true>(f)) return;
        for (auto item : *this) std::apply(f, std::move(item));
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

    // A loop specialised for the term that owns the driving store: that term takes the slot as is,
    // the compiler sees which terms need a lookup. Calls f with the item (Fetch) or with nothing for
    // each match; false when no term owns the driver.
    template <bool Fetch, class F>
    bool visit_driving(F& f) const {
        return [&]<size_t... I>(std::index_sequence<I...>) {
            return ((driver_term_ == I && (drive_from<I, Fetch>(f), true)) || ...);
        }(std::index_sequence_for<T...>{});
    }
    template <class F>
    static void emit(F& f, const States& st, Entity e, const Slots& slots, const QueryCtx& ctx) {
        std::apply(f, fetch_with(st, e, slots, ctx));
    }

    template <size_t D, bool Fetch, class F>
    void drive_from(F& f) const {
        const States st = states_;
        const QueryCtx ctx = ctx_;
        const ComponentStore* driver = driver_;
        const size_t n = span();
        if (pair_) {
            const PackedPair* pair = pair_;
            const ComponentStore* partner = partner_;
            // Both stores hold the pair's entities at the same slots: no lookup, no test for either.
            for (size_t i = 0; i < n && i < pair->n && i < driver->size(); ++i) {
                const uint32_t index = driver->index_at(uint32_t(i));
                Slots slots;
                if (!match_driving<D>(st, index, uint32_t(i), driver, partner, ctx, slots,
                                      std::index_sequence_for<T...>{}))
                    continue;
                if constexpr (Fetch) {
                    Entity e = kWantsEntity ? driver->entity_at(uint32_t(i)) : Entity{index, 0};
                    emit(f, st, e, slots, ctx);
                } else {
                    f();
                }
            }
            return;
        }
        for (size_t i = 0; i < n && i < driver->size();) {  // removals through World& may shrink it
            size_t len;
            const uint32_t* ids = driver->indices().run_at(i, len);
            const bool stable = i >= IndexColumn::kPage;  // the first page moves while it grows
            const size_t end = std::min(n, i + len);
            for (; i < end && i < driver->size(); ++i, ++ids) {
                const uint32_t index = stable ? *ids : driver->index_at(uint32_t(i));
                Slots slots;
                if (!match_driving<D>(st, index, uint32_t(i), driver, nullptr, ctx, slots,
                                      std::index_sequence_for<T...>{}))
                    continue;
                if constexpr (Fetch) {
                    Entity e = kWantsEntity ? driver->entity_at(uint32_t(i)) : Entity{index, 0};
                    emit(f, st, e, slots, ctx);
                } else {
                    f();
                }
            }
        }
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

    static bool match_with(const States& st, const query_detail::At& at, const QueryCtx& c, Slots& slots) {
        return match_impl(st, at, c, slots, std::index_sequence_for<T...>{});
    }
    template <size_t... I>
    static bool match_impl(const States& st, const query_detail::At& at, const QueryCtx& c, Slots& slots,
                           std::index_sequence<I...>) {
        return (TermOf<T>::test(std::get<I>(st), at, c, slots[I]) && ...);
    }
    static Item fetch_with(const States& st, Entity e, const Slots& slots, const QueryCtx& c) {
        return fetch_impl(st, e, slots, c, std::index_sequence_for<T...>{});
    }
    template <size_t... I>
    static Item fetch_impl(const States& st, Entity e, const Slots& slots, const QueryCtx& c,
                           std::index_sequence<I...>) {
        return std::tuple_cat(query_detail::fetch_one<T>(std::get<I>(st), e, slots[I], c)...);
    }

    World* world_;
    QueryCtx ctx_;
    std::tuple<typename TermOf<T>::State...> states_;
    const ComponentStore* driver_ = nullptr;
    const ComponentStore* partner_ = nullptr;  // packed with the driver, when a kept pair drives
    const PackedPair* pair_ = nullptr;
    static constexpr size_t kNoTerm = ~size_t(0);
    size_t driver_term_ = kNoTerm;  // the term whose store drives, when one term owns it
    bool empty_ = false;
};

template <class... T>
Query<T...> World::query() {
    return Query<T...>(*this, last_run(), change_tick());
}

}  // namespace engine
