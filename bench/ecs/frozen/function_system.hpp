// Builds a System from a plain function or lambda: its parameters are deduced from its signature
// (see system_param.hpp) and its return value may be void, bool (conditions) or engine::Result<void>.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "bench/ecs/frozen/system.hpp"
#include "bench/ecs/frozen/system_param.hpp"

namespace engine::frozen {

namespace fn_detail {

template <class... A>
struct List {};

// A lambda or functor inherits the traits of its operator(), matching the const form below, or the
// non-const one if it is mutable. An overloaded or generic operator() has no single address to
// take, so it does not compile.
template <class F>
struct Traits : Traits<decltype(&std::decay_t<F>::operator())> {};
template <class R, class C, class... A>
struct Traits<R (C::*)(A...) const> {
    using Ret = R;
    using Args = List<A...>;
};
template <class R, class C, class... A>
struct Traits<R (C::*)(A...)> {
    using Ret = R;
    using Args = List<A...>;
};
template <class R, class... A>
struct Traits<R (*)(A...)> {
    using Ret = R;
    using Args = List<A...>;
};
template <class R, class... A>
struct Traits<R(A...)> {
    using Ret = R;
    using Args = List<A...>;
};

// References and const are stripped, so T, T& and const T& all select the same Param
// specialization.
template <class A>
using ParamOf = Param<std::remove_cvref_t<A>>;

template <class L>
struct ReadOnly;
template <class... A>
struct ReadOnly<List<A...>> {
    // With no parameters the fold yields true, so such a system counts as read-only.
    static constexpr bool value = (ParamOf<A>::read_only && ...);
};

}  // namespace fn_detail

// Whether every parameter of the callable only reads the world.
template <class F>
inline constexpr bool read_only_system = fn_detail::ReadOnly<typename fn_detail::Traits<std::decay_t<F>>::Args>::value;

template <class F, class Ret, class... A>
class FunctionSystem final : public System {
public:
    FunctionSystem(std::string name, F f) : System(std::move(name)), f_(std::move(f)) {}

    // Returns the reason from the first parameter that gives one, or nullopt when none does.
    std::optional<std::string> validate(World& w) override {
        std::optional<std::string> why;
        validate_each(w, why, std::index_sequence_for<A...>{});
        return why;
    }
    void apply_deferred(World& w) override { apply_each(w, std::index_sequence_for<A...>{}); }
    bool has_deferred() const override { return (fn_detail::ParamOf<A>::deferred || ...); }
    bool exclusive() const override { return (fn_detail::ParamOf<A>::exclusive || ...); }
    static constexpr bool takes_input = (fn_detail::ParamOf<A>::takes_input || ...);

protected:
    SystemOutput run_unsafe(World& w, void* input) override {
        // Checked before any parameter is fetched, so the callable does not run when its input is
        // missing.
        if (takes_input && !input) return {false, Error("the system takes an input and was run without one")};
        param_detail::Ctx ctx{w.last_run(), w.change_tick(), input};
        return call(w, ctx, std::index_sequence_for<A...>{});
    }

private:
    // The comma fold goes left to right and skips the rest once why is set: if the second of three
    // parameters gives a reason, the third is not asked.
    template <size_t... I>
    void validate_each(World& w, std::optional<std::string>& why, std::index_sequence<I...>) {
        ((why ? void() : void(why = fn_detail::ParamOf<A>::validate(std::get<I>(states_), w))), ...);
    }
    template <size_t... I>
    void apply_each(World& w, std::index_sequence<I...>) {
        (fn_detail::ParamOf<A>::apply(std::get<I>(states_), w), ...);
    }
    // The order in which function arguments are evaluated is unspecified, so no fetch may rely on
    // another parameter having been fetched first.
    template <size_t... I>
    SystemOutput call(World& w, const param_detail::Ctx& ctx, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<Ret>) {
            f_(fn_detail::ParamOf<A>::fetch(std::get<I>(states_), w, ctx)...);
            return {};
        } else if constexpr (std::is_same_v<Ret, bool>) {
            return {f_(fn_detail::ParamOf<A>::fetch(std::get<I>(states_), w, ctx)...), std::nullopt};
        } else {
            // Any other return type must convert to bool and offer error(); the error is moved
            // into the output.
            auto r = f_(fn_detail::ParamOf<A>::fetch(std::get<I>(states_), w, ctx)...);
            if (r) return {};
            return {false, std::move(r.error())};
        }
    }

    F f_;
    // One state per parameter, in signature order. It lives as long as the system, so what fetch
    // leaves in it is there for apply_deferred. Each State must be default constructible, as the
    // constructor passes none.
    std::tuple<typename fn_detail::ParamOf<A>::State...> states_;
};

namespace fn_detail {
// The unnamed List carries no data; it only lets A... be deduced. A callable taking (X, Y) and
// returning bool becomes FunctionSystem<F, bool, X, Y>.
template <class F, class R, class... A>
std::unique_ptr<System> make(std::string name, F f, List<A...>) {
    return std::make_unique<FunctionSystem<F, R, A...>>(std::move(name), std::move(f));
}
}  // namespace fn_detail

template <class F>
std::unique_ptr<System> make_system(std::string name, F f) {
    using T = fn_detail::Traits<std::decay_t<F>>;
    return fn_detail::make<std::decay_t<F>, typename T::Ret>(std::move(name), std::move(f), typename T::Args{});
}

}  // namespace engine::frozen
