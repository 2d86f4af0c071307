// A feed's private memory of what it last pushed into one interpreter, keyed by that interpreter's
// session number. A reloaded interface, a world entry or the boot interpreter after a logout is a new
// interpreter with a new session number; the memo then hands back the payload's default value and
// says so (reset), so the new interface is always told everything again. Session numbers start at
// 1; key 0 stands for "no interpreter in sight" (the staged entry load parks it), which resets a
// filled memo too, and the interpreter's return resets it again.
//
// A memo belongs to one feed system (per-system local state) and is never shared, so it needs no
// locking.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>


namespace quarnel_app::ui_script {

// The memo's value for writing, and whether it was just reset for another interpreter (the feed's
// "vm_reset" input).
template <class T>
struct MemoRef {
    T& value;
    bool reset;
};

// An interpreter that carries its session number (the interface's script host).
template <class Vm>
concept SessionHost = requires(const Vm& vm) {
    { vm.session() } -> std::convertible_to<uint64_t>;
};

template <SessionHost Vm>
[[nodiscard]] uint64_t session_of(const Vm& vm) noexcept {
    return vm.session();
}
template <SessionHost Vm>
[[nodiscard]] uint64_t session_of(const Vm* vm) noexcept {
    return vm ? uint64_t(vm->session()) : 0;
}

template <class T>
class VmMemo {
public:
    // The value for the interpreter of that session number (0: none), reset to the default value
    // first when the memo last served another one.
    MemoRef<T> get_reset_for_session(uint64_t session) {
        if (session == session_) return {value_, false};
        session_ = session;
        // Assigning a fresh value releases the old one (lists, maps and their hashing state alike).
        value_ = T{};
        return {value_, true};
    }
    // For the installed interpreter (the script host or its seam), or none (a null one).
    template <SessionHost Vm>
    MemoRef<T> get_reset_for(const Vm* vm) {
        return get_reset_for_session(session_of(vm));
    }
    // No interpreter in sight.
    MemoRef<T> get_reset_for(std::nullptr_t) { return get_reset_for_session(0); }
    // For an interpreter that is present.
    template <SessionHost Vm>
    MemoRef<T> get_reset(const Vm& vm) {
        return get_reset_for_session(session_of(vm));
    }
    // As get_reset, for feeds that need no reset flag.
    template <SessionHost Vm>
    T& get(const Vm& vm) {
        return get_reset(vm).value;
    }

    // True exactly once per interpreter: for the first call with a session, false for every later
    // one with the same session.
    bool claim_session(uint64_t session)
        requires std::same_as<T, bool>
    {
        auto [claimed, reset] = get_reset_for_session(session);
        (void)reset;
        if (claimed) return false;
        claimed = true;
        return true;
    }
    template <SessionHost Vm>
    bool claim(const Vm& vm)
        requires std::same_as<T, bool>
    {
        return claim_session(session_of(vm));
    }

    // Whether the memo last served the present interpreter.
    template <SessionHost Vm>
    [[nodiscard]] bool belongs_to(const Vm& vm) const noexcept {
        return session_ == session_of(vm);
    }
    [[nodiscard]] uint64_t session() const noexcept { return session_; }
    [[nodiscard]] const T& value() const noexcept { return value_; }

    // Back to a new memo's state: no interpreter, the default value.
    void clear() {
        session_ = 0;
        value_ = T{};
    }

private:
    uint64_t session_ = 0;
    T value_{};
};

}  // namespace quarnel_app::ui_script
