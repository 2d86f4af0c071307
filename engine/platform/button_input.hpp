// The pressed / just-pressed / just-released sets of one kind of button (keys, mouse buttons,
// gamepad buttons). The "just" sets hold what changed since the last clear(), which the input step
// calls once per frame before it applies the frame's events.
#pragma once

#include <algorithm>
#include <vector>

namespace engine::platform {

template <class T>
class ButtonInput {
public:
    bool pressed(const T& b) const { return has(pressed_, b); }
    bool just_pressed(const T& b) const { return has(just_pressed_, b); }
    bool just_released(const T& b) const { return has(just_released_, b); }
    bool any_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](const T& b) { return pressed(b); });
    }

    // A press of a button already held (key repeat) does not count as a new press.
    void press(const T& b) {
        if (!has(pressed_, b)) {
            pressed_.push_back(b);
            add(just_pressed_, b);
        }
    }
    void release(const T& b) {
        if (erase(pressed_, b)) add(just_released_, b);
    }
    void release_all() {
        for (const T& b : pressed_) add(just_released_, b);
        pressed_.clear();
    }
    // Forgets the button entirely, as if it had never been touched.
    void reset(const T& b) {
        erase(pressed_, b);
        erase(just_pressed_, b);
        erase(just_released_, b);
    }
    void reset_all() {
        pressed_.clear();
        just_pressed_.clear();
        just_released_.clear();
    }
    // Ends the frame's "just" sets; held buttons stay held.
    void clear() {
        just_pressed_.clear();
        just_released_.clear();
    }
    // Takes one just-pressed mark (so that one consumer handles it).
    bool clear_just_pressed(const T& b) { return erase(just_pressed_, b); }

    // In the order of pressing.
    const std::vector<T>& get_pressed() const { return pressed_; }
    const std::vector<T>& get_just_pressed() const { return just_pressed_; }
    const std::vector<T>& get_just_released() const { return just_released_; }

private:
    static bool has(const std::vector<T>& v, const T& b) { return std::find(v.begin(), v.end(), b) != v.end(); }
    static void add(std::vector<T>& v, const T& b) {
        if (!has(v, b)) v.push_back(b);
    }
    static bool erase(std::vector<T>& v, const T& b) {
        auto it = std::find(v.begin(), v.end(), b);
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    }

    std::vector<T> pressed_, just_pressed_, just_released_;
};

}  // namespace engine::platform
