// Writable access to one component that marks it changed only when written: get(), * and -> read
// without marking; edit() (a mutable reference), set() and assignment mark it changed at the running
// system's tick; set_if_neq() marks only when the value differs.
#pragma once

#include "bench/ecs/frozen/storage.hpp"

namespace engine::frozen {

template <class C>
class Mut {
public:
    Mut(C* p, uint32_t* changed, const uint32_t* added, TickWindow w) : p_(p), changed_(changed), added_(added), w_(w) {}

    const C& get() const { return *p_; }
    const C& operator*() const { return *p_; }
    const C* operator->() const { return p_; }
    C& edit() {
        *changed_ = w_.now;
        return *p_;
    }
    void set(C v) {
        *p_ = std::move(v);
        *changed_ = w_.now;
    }
    Mut& operator=(C v) {
        set(std::move(v));
        return *this;
    }
    // Writes only when the value differs; true when it wrote.
    bool set_if_neq(const C& v) {
        if (*p_ == v) return false;
        *p_ = v;
        *changed_ = w_.now;
        return true;
    }
    C& bypass_change_detection() { return *p_; }
    bool is_changed() const { return w_.after(*changed_); }
    bool is_added() const { return w_.after(*added_); }

private:
    C* p_;
    uint32_t* changed_;
    const uint32_t* added_;
    TickWindow w_;
};

}  // namespace engine::frozen
