// System parameters: the types a system's callable may take, each with the state it keeps between
// runs, the check that says whether it can be fetched now, and what it hands the callable.
#pragma once

#include <fmt/core.h>

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// A required resource, read-only.
template <class R>
class Res {
public:
    Res(const R* p, const ResourceTicks* t, Tick last_run) : p_(p), t_(t), last_(last_run) {}
    const R& operator*() const { return *p_; }
    const R* operator->() const { return p_; }
    const R& get() const { return *p_; }
    bool is_changed() const { return t_->changed > last_; }
    bool is_added() const { return t_->added > last_; }

private:
    const R* p_;
    const ResourceTicks* t_;
    Tick last_;
};

// A required resource, writable: non-const access marks it changed, get() reads without marking.
template <class R>
class ResMut {
public:
    ResMut(R* p, ResourceTicks* t, Tick last_run, Tick this_run) : p_(p), t_(t), last_(last_run), this_(this_run) {}
    R& operator*() { return edit(); }
    R* operator->() { return &edit(); }
    const R& get() const { return *p_; }
    R& edit() {
        t_->changed = this_;
        return *p_;
    }
    bool set_if_neq(const R& v) {
        if (*p_ == v) return false;
        *p_ = v;
        t_->changed = this_;
        return true;
    }
    R& bypass_change_detection() { return *p_; }
    bool is_changed() const { return t_->changed > last_; }
    bool is_added() const { return t_->added > last_; }

private:
    R* p_;
    ResourceTicks* t_;
    Tick last_, this_;
};

// Main-thread-only resources (systems run on the main thread, so this only checks the thread).
template <class R>
class NonSend : public Res<R> {
    using Res<R>::Res;
};
template <class R>
class NonSendMut : public ResMut<R> {
    using ResMut<R>::ResMut;
};

// An optional parameter: Option<Res<R>>, Option<ResMut<R>>; empty when the resource is absent.
template <class P>
class Option {
public:
    Option() = default;
    explicit Option(P p) : v_(std::move(p)) {}
    explicit operator bool() const { return v_.has_value(); }
    bool has_value() const { return v_.has_value(); }
    P& operator*() { return *v_; }
    const P& operator*() const { return *v_; }
    P& operator->() { return *v_; }
    const P& operator->() const { return *v_; }

private:
    std::optional<P> v_;
};

// Per-system-instance state, default-constructed before the first run.
template <class T>
class Local {
public:
    explicit Local(T* p) : p_(p) {}
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }

private:
    T* p_;
};

// The input value of a one-shot system (its first parameter).
template <class T>
struct In {
    T value;
    T& operator*() { return value; }
    T* operator->() { return &value; }
};

// The event an observer runs for, and the entity it targets (PLACEHOLDER for a global trigger).
template <class E>
class Trigger {
public:
    Trigger(const E* ev, Entity target) : ev_(ev), target_(target) {}
    const E& event() const {
        if constexpr (std::is_default_constructible_v<E>) {
            static const E empty{};
            return ev_ ? *ev_ : empty;
        } else {
            return *ev_;
        }
    }
    const E* operator->() const { return &event(); }
    Entity target() const { return target_; }

private:
    const E* ev_;
    Entity target_;
};

template <class M>
class MessageReader {
public:
    MessageReader(const Messages<M>* m, MessageCursor* c) : m_(m), c_(c) {}
    std::vector<const M*> read() { return m_->read(*c_); }
    const M* next() { return m_->next(*c_); }
    size_t unread() const { return m_->unread(*c_); }
    bool is_empty() const { return unread() == 0; }
    void mark_all_read() { c_->next = m_->end_id(); }

private:
    const Messages<M>* m_;
    MessageCursor* c_;
};

template <class M>
class MessageWriter {
public:
    explicit MessageWriter(Messages<M>* m) : m_(m) {}
    void write(M m) { m_->write(std::move(m)); }

private:
    Messages<M>* m_;
};

// Entities whose C was removed since this system last read.
template <class C>
class RemovedComponents {
public:
    RemovedComponents(const Messages<Entity>* m, MessageCursor* c) : m_(m), c_(c) {}
    std::vector<Entity> read() {
        std::vector<Entity> out;
        if (!m_) return out;
        while (const Entity* e = m_->next(*c_)) out.push_back(*e);
        return out;
    }
    bool is_empty() const { return !m_ || m_->unread(*c_) == 0; }

private:
    const Messages<Entity>* m_;
    MessageCursor* c_;
};

namespace param_detail {

struct Ctx {
    Tick last_run, this_run;
    void* input;
};

template <class T>
std::string missing_resource() {
    return fmt::format("the resource `{}` does not exist", type_name<T>());
}

}  // namespace param_detail

// Param<P>: State; validate(State&, World&) -> reason or nothing; fetch(State&, World&, Ctx) -> P;
// apply(State&, World&) for deferred work; flags for exclusive and input parameters.
template <class P>
struct Param;

struct ParamDefaults {
    struct State {};
    static constexpr bool exclusive = false, takes_input = false, deferred = false;
    // Conditions may only take read-only parameters.
    static constexpr bool read_only = true;
    template <class S>
    static std::optional<std::string> validate(S&, World&) {
        return std::nullopt;
    }
    template <class S>
    static void apply(S&, World&) {}
};

template <>
struct Param<World> : ParamDefaults {
    static constexpr bool exclusive = true, read_only = false;
    static World& fetch(State&, World& w, const param_detail::Ctx&) { return w; }
};

// A parameter whose check has a cheap form also answers available(State&, World&), the same answer as
// validate() without the reason's text: an Option<P> asks it every run, and a resource that is absent
// for good would otherwise format its message on every frame.
template <class R>
struct Param<Res<R>> : ParamDefaults {
    using resource = R;
    static bool available(State&, World& w) { return w.has_resource<R>(); }
    static std::optional<std::string> validate(State&, World& w) {
        if (w.has_resource<R>()) return std::nullopt;
        return param_detail::missing_resource<R>();
    }
    static Res<R> fetch(State&, World& w, const param_detail::Ctx& c) {
        return Res<R>(w.res<R>(), w.res_ticks<R>(), c.last_run);
    }
};

template <class R>
struct Param<ResMut<R>> : ParamDefaults {
    using resource = R;
    static constexpr bool read_only = false;
    static bool available(State&, World& w) { return w.has_resource<R>(); }
    static std::optional<std::string> validate(State&, World& w) {
        if (w.has_resource<R>()) return std::nullopt;
        return param_detail::missing_resource<R>();
    }
    static ResMut<R> fetch(State&, World& w, const param_detail::Ctx& c) {
        return ResMut<R>(w.res_mut_untracked<R>(), const_cast<ResourceTicks*>(w.res_ticks<R>()), c.last_run,
                         c.this_run);
    }
};

template <class R>
struct Param<NonSend<R>> : ParamDefaults {
    using resource = R;
    static bool available(State&, World& w) { return w.on_main_thread() && w.has_resource<R>(); }
    static std::optional<std::string> validate(State&, World& w) {
        if (!w.on_main_thread()) return fmt::format("the resource `{}` is main-thread-only", type_name<R>());
        if (w.has_resource<R>()) return std::nullopt;
        return param_detail::missing_resource<R>();
    }
    static NonSend<R> fetch(State&, World& w, const param_detail::Ctx& c) {
        return NonSend<R>(w.res<R>(), w.res_ticks<R>(), c.last_run);
    }
};

template <class R>
struct Param<NonSendMut<R>> : ParamDefaults {
    using resource = R;
    static constexpr bool read_only = false;
    static bool available(State& s, World& w) { return Param<NonSend<R>>::available(s, w); }
    static std::optional<std::string> validate(State& s, World& w) { return Param<NonSend<R>>::validate(s, w); }
    static NonSendMut<R> fetch(State&, World& w, const param_detail::Ctx& c) {
        return NonSendMut<R>(w.res_mut_untracked<R>(), const_cast<ResourceTicks*>(w.res_ticks<R>()), c.last_run,
                             c.this_run);
    }
};

template <class P>
struct Param<Option<P>> : ParamDefaults {
    static constexpr bool read_only = Param<P>::read_only;
    using State = typename Param<P>::State;
    static Option<P> fetch(State& s, World& w, const param_detail::Ctx& c) {
        if constexpr (requires { Param<P>::available(s, w); }) {
            if (!Param<P>::available(s, w)) return none(w);
        } else if (Param<P>::validate(s, w)) {
            return none(w);
        }
        return Option<P>(Param<P>::fetch(s, w, c));
    }

private:
    // An absent resource is noted for the missing-resource trace; a main-thread resource asked for
    // from another thread is there, only out of reach. The switch is tested before the world is asked.
    static Option<P> none(World& w) {
        if constexpr (requires { typename Param<P>::resource; }) {
            using R = typename Param<P>::resource;
            if (kMissingResourceTrace.on() && !w.has_resource<R>()) w.note_missing_resource<R>();
        }
        return Option<P>();
    }
};

namespace param_detail {
template <class T>
inline constexpr bool writes = false;
template <class C>
inline constexpr bool writes<Mut<C>> = true;
template <class C>
inline constexpr bool writes<Opt<Mut<C>>> = true;
}  // namespace param_detail

template <class... T>
struct Param<Query<T...>> : ParamDefaults {
    static constexpr bool read_only = !(param_detail::writes<T> || ...);
    static Query<T...> fetch(State&, World& w, const param_detail::Ctx& c) {
        return Query<T...>(w, c.last_run, c.this_run);
    }
};

template <>
struct Param<Commands> : ParamDefaults {
    static constexpr bool deferred = true, read_only = false;
    struct State {
        CommandQueue queue;
        std::optional<Commands> commands;
    };
    static Commands& fetch(State& s, World& w, const param_detail::Ctx&) {
        s.commands.emplace(w, s.queue);
        return *s.commands;
    }
    static void apply(State& s, World& w) { s.queue.apply(w); }
    static bool pending(const State& s) { return !s.queue.empty(); }
};

template <class T>
struct Param<Local<T>> : ParamDefaults {
    struct State {
        T value{};
    };
    static Local<T> fetch(State& s, World&, const param_detail::Ctx&) { return Local<T>(&s.value); }
};

template <class T>
struct Param<In<T>> : ParamDefaults {
    static constexpr bool takes_input = true;
    static In<T> fetch(State&, World&, const param_detail::Ctx& c) {
        return In<T>{std::move(*static_cast<T*>(c.input))};
    }
};

template <class E>
struct Param<Trigger<E>> : ParamDefaults {
    static constexpr bool takes_input = true;
    static Trigger<E> fetch(State&, World&, const param_detail::Ctx& c) {
        auto* in = static_cast<const TriggerInput*>(c.input);
        return Trigger<E>(static_cast<const E*>(in->event), in->target);
    }
};

template <class M>
struct Param<MessageReader<M>> : ParamDefaults {
    struct State {
        MessageCursor cursor;
    };
    static std::optional<std::string> validate(State&, World& w) {
        if (w.has_resource<Messages<M>>()) return std::nullopt;
        return fmt::format("the message type `{}` is not registered", type_name<M>());
    }
    static MessageReader<M> fetch(State& s, World& w, const param_detail::Ctx&) {
        return MessageReader<M>(w.res<Messages<M>>(), &s.cursor);
    }
};

template <class M>
struct Param<MessageWriter<M>> : ParamDefaults {
    static constexpr bool read_only = false;
    static std::optional<std::string> validate(State& s, World& w) {
        typename Param<MessageReader<M>>::State rs;
        (void)s;
        return Param<MessageReader<M>>::validate(rs, w);
    }
    static MessageWriter<M> fetch(State&, World& w, const param_detail::Ctx&) {
        return MessageWriter<M>(w.res_mut_untracked<Messages<M>>());
    }
};

template <class C>
struct Param<RemovedComponents<C>> : ParamDefaults {
    struct State {
        MessageCursor cursor;
    };
    static RemovedComponents<C> fetch(State& s, World& w, const param_detail::Ctx&) {
        return RemovedComponents<C>(w.removals(type_index<C>()), &s.cursor);
    }
};

// A bundle of parameters taken as one: a plain struct whose members are parameters, in declaration
// order, with a `bundle` alias listing their types in that order. A system lists the bundle where it
// would list the members, and a missing required member keeps the whole system from running:
//   struct SceneGate {
//       engine::Res<SceneState> scene;
//       engine::Option<engine::Res<Fog>> fog;
//       engine::Commands& commands;
//       using bundle = engine::Bundle<engine::Res<SceneState>, engine::Option<engine::Res<Fog>>, engine::Commands&>;
//   };
template <class... P>
struct Bundle {};

template <class T>
concept ParamBundle = requires { typename T::bundle; };

namespace param_detail {
template <class T, class B>
struct BundleParam;
template <class T, class... P>
struct BundleParam<T, Bundle<P...>> {
    template <class A>
    using Of = Param<std::remove_cvref_t<A>>;
    static constexpr bool exclusive = (Of<P>::exclusive || ...), takes_input = (Of<P>::takes_input || ...),
                          deferred = (Of<P>::deferred || ...), read_only = (Of<P>::read_only && ...);
    using State = std::tuple<typename Of<P>::State...>;
    static std::optional<std::string> validate(State& s, World& w) {
        return validate_each(s, w, std::index_sequence_for<P...>{});
    }
    static T fetch(State& s, World& w, const Ctx& c) { return fetch_each(s, w, c, std::index_sequence_for<P...>{}); }
    static void apply(State& s, World& w) { apply_each(s, w, std::index_sequence_for<P...>{}); }

private:
    template <size_t... I>
    static std::optional<std::string> validate_each(State& s, World& w, std::index_sequence<I...>) {
        std::optional<std::string> why;
        ((why ? void() : void(why = Of<P>::validate(std::get<I>(s), w))), ...);
        return why;
    }
    template <size_t... I>
    static T fetch_each(State& s, World& w, const Ctx& c, std::index_sequence<I...>) {
        return T{Of<P>::fetch(std::get<I>(s), w, c)...};
    }
    template <size_t... I>
    static void apply_each(State& s, World& w, std::index_sequence<I...>) {
        (Of<P>::apply(std::get<I>(s), w), ...);
    }
};
}  // namespace param_detail

template <ParamBundle T>
struct Param<T> : param_detail::BundleParam<T, typename T::bundle> {};

}  // namespace engine
