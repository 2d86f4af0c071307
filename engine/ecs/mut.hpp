// Change-marking access to one component: get() and const access read without marking; edit(),
// set() and non-const -> / * mark it changed at the running system's tick; set_if_neq() marks only
// when the value differs.
#pragma once

#include "engine/ecs/storage.hpp"

namespace engine {

template <class C>
class Mut {
public:
    Mut(C* p, ComponentTicks* t, Tick last_run, Tick this_run) : p_(p), t_(t), last_(last_run), this_(this_run) {}

    const C& get() const { return *p_; }
    const C& operator*() const { return *p_; }
    const C* operator->() const { return p_; }
    C& operator*() { return edit(); }
    C* operator->() { return &edit(); }
    C& edit() {
        t_->changed = this_;
        return *p_;
    }
    void set(C v) {
        *p_ = std::move(v);
        t_->changed = this_;
    }
    // Writes only when the value differs; true when it wrote.
    bool set_if_neq(const C& v) {
        if (*p_ == v) return false;
        *p_ = v;
        t_->changed = this_;
        return true;
    }
    C& bypass_change_detection() { return *p_; }
    bool is_changed() const { return t_->changed > last_; }
    bool is_added() const { return t_->added > last_; }

private:
    C* p_;
    ComponentTicks* t_;
    Tick last_, this_;
};

}  // namespace engine
