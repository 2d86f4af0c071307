// A feed's memo of what it last pushed into one script interpreter. A reloaded interface or a new
// login replaces the interpreter (a new `ScriptHostSlot::instance`); the memo then starts empty, so
// the new interface is fed everything anew.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/ui_script_host.hpp"

namespace quarnel_app::ui_script {

template <class T>
class VmMemo {
public:
    // The memo for the slot's interpreter, emptied first when it belongs to another one.
    T& get_reset_for(const ScriptHostSlot& slot) {
        if (vm_ != slot.instance) {
            vm_ = slot.instance;
            value_ = T{};
        }
        return value_;
    }
    // Whether the memo was last used with the slot's interpreter.
    [[nodiscard]] bool belongs_to(const ScriptHostSlot& slot) const { return vm_ == slot.instance; }
    void clear() {
        vm_.reset();
        value_ = T{};
    }

private:
    std::optional<uint64_t> vm_;
    T value_{};
};

}  // namespace quarnel_app::ui_script
