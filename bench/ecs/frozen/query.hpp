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

#include "bench/ecs/frozen/mut.hpp"
#include "bench/ecs/frozen/world.hpp"

namespace engine::frozen {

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
    void require(const ComponentStore* s) {
        if (!s) {
            empty = true;
            return;
        }
        if (!driver || s->size() < driver->size()) driver = s;
    }
};

// The entity being matched: its index, and its slot in the driving store (which the driving term
// takes as is instead of looking it up again).
struct At {
    uint32_t index;
    const ComponentStore* driver = nullptr;
    uint32_t dense = 0;
};
inline uint32_t slot_of(const ComponentStore* s, const At& at) {
    if (!s) return ComponentStore::npos;
    if (s == at.driver) return at.dense;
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
    static State make(World& w) { return {w.typed_store<C>()}; }
    static void require(const State& st, Plan& p) { p.require(st.s); }
    static const ComponentStore* drives(const State& st) { return st.s; }
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return slot != ComponentStore::npos;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        return Mut<C>(&st.s->at(slot), st.s->changed_at(slot), st.s->added_at(slot), c.win);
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
    static State make(World& w) { return {w.typed_store<C>()}; }
    static void require(const State&, Plan&) {}
    static bool test(const State& st, const At& at, const QueryCtx&, uint32_t& slot) {
        slot = slot_of(st.s, at);
        return true;
    }
    static Item fetch(const State& st, Entity, uint32_t slot, const QueryCtx& c) {
        if (slot == ComponentStore::npos) return std::nullopt;
        return Mut<C>(&st.s->at(slot), st.s->changed_at(slot), st.s->added_at(slot), c.win);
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
    static State make(World& w) { return {w.store(type_index<C>())}; }
    static void require(const State& st, Plan& p) { p.require(st.s); }
    static const ComponentStore* drives(const State& st) { return st.s; }
    static bool test(const State& st, const At& at, const QueryCtx& c, uint32_t&) {
        if (!st.s) return false;
        uint32_t slot = slot_of(st.s, at);
        if (slot == ComponentStore::npos) return false;
        return c.win.after(Add ? st.s->added_offset(slot) : st.s->changed_offset(slot));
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
        [&]<size_t... I>(std::index_sequence<I...>) {
            ((driver_term_ == kNoTerm && driver_ && query_detail::drives_of<T>(std::get<I>(states_)) == driver_
                  ? (void)(driver_term_ = I)
                  : (void)0),
             ...);
        }(std::index_sequence_for<T...>{});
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
            : states_(q->states_), ctx_(q->ctx_), driver_(q->driver_), world_(q->world_), i_(i), n_(q->span()) {
            skip();
        }
        Item operator*() const {
            Entity e = driver_ ? driver_->entities()[i_] : world_->entities().at(uint32_t(i_));
            return Query::fetch_with(states_, e, slots_, ctx_);
        }
        [[gnu::always_inline]] iterator& operator++() {
            ++i_;
            skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        [[gnu::always_inline]] void skip() {
            if (driver_) {
                n_ = std::min(n_, driver_->size());  // removals through World& may shrink the storage
                const Entity* ents = driver_->entities().data();
                for (; i_ < n_; ++i_)
                    if (Query::match_with(states_, {ents[i_].index, driver_, uint32_t(i_)}, ctx_, slots_)) return;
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
        const World* world_ = nullptr;
        size_t i_ = kEnd, n_ = 0;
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
        // A loop specialised for the term that owns the driving store: that term takes the slot as
        // is, the compiler sees which terms need a lookup.
        bool done = [&]<size_t... I>(std::index_sequence<I...>) {
            return ((driver_term_ == I && (drive_from<I>(f), true)) || ...);
        }(std::index_sequence_for<T...>{});
        if (done) return;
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
        size_t n = 0;
        for (auto it = begin(); it != end(); ++it) ++n;
        return n;
    }

private:
    static constexpr size_t kEnd = ~size_t(0);

    size_t span() const { return driver_ ? driver_->size() : world_->entities().capacity(); }

    template <size_t D, class F>
    void drive_from(F& f) const {
        const States st = states_;
        const QueryCtx ctx = ctx_;
        const ComponentStore* driver = driver_;
        const size_t n = driver->size();
        for (size_t i = 0; i < n && i < driver->size(); ++i) {  // removals through World& may shrink it
            const Entity e = driver->entities()[i];
            Slots slots;
            if (!match_driving<D>(st, e.index, uint32_t(i), ctx, slots, std::index_sequence_for<T...>{})) continue;
            std::apply(f, fetch_with(st, e, slots, ctx));
        }
    }
    template <size_t D, size_t... I>
    static bool match_driving(const States& st, uint32_t index, uint32_t dense, const QueryCtx& c, Slots& slots,
                              std::index_sequence<I...>) {
        return (TermOf<T>::test(std::get<I>(st),
                                query_detail::At{index, I == D ? query_detail::drives_of<T>(std::get<I>(st)) : nullptr,
                                                 dense},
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
    static constexpr size_t kNoTerm = ~size_t(0);
    size_t driver_term_ = kNoTerm;  // the term whose store drives, when one term owns it
    bool empty_ = false;
};

template <class... T>
Query<T...> World::query() {
    return Query<T...>(*this, last_run(), change_tick());
}

}  // namespace engine::frozen
