// Writable access to one component that marks it changed only when written: get(), * and -> read
// without marking; edit() (a mutable reference), set() and assignment mark it changed at the running
// system's tick; set_if_neq() marks only when the value differs.
#pragma once

#include "engine/ecs/storage.hpp"

namespace engine {

template <class C>
class Mut {
public:
    Mut(C* p, ComponentTicks* t, TickWindow w) : p_(p), t_(t), w_(w) {}

    const C& get() const { return *p_; }
    const C& operator*() const { return *p_; }
    const C* operator->() const { return p_; }
    C& edit() {
        t_->changed = w_.now;
        return *p_;
    }
    void set(C v) {
        *p_ = std::move(v);
        t_->changed = w_.now;
    }
    Mut& operator=(C v) {
        set(std::move(v));
        return *this;
    }
    // Writes only when the value differs; true when it wrote.
    bool set_if_neq(const C& v) {
        if (*p_ == v) return false;
        *p_ = v;
        t_->changed = w_.now;
        return true;
    }
    C& bypass_change_detection() { return *p_; }
    bool is_changed() const { return w_.after(t_->changed); }
    bool is_added() const { return w_.after(t_->added); }

private:
    C* p_;
    ComponentTicks* t_;
    TickWindow w_;
};

}  // namespace engine
