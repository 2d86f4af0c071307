// Overlap-free screen placement: floating combat texts and unit plates are projected from the world
// onto the same few spots, so each new rectangle of a frame moves to the nearest free place among
// the rectangles placed before it, inside the screen and clear of a top and a bottom band.
#pragma once

#include <vector>

namespace quarnel_app::smart_rect {

// A rectangle in screen units (the same units as the screen size given to `resolve`), y down: the
// top is min y and the bottom max y.
struct Rect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool operator==(const Rect&) const = default;
};

// The rectangles one feature placed this frame, in claim order. Each user owns its own bucket and
// empties it at the start of its placement pass; then for each item, in order: `resolve`, use the
// result, `claim` the result. Earlier items keep their places and later ones move around them.
class SmartBucket {
public:
    // Forgets this frame's rectangles (the storage stays for the next frame).
    void clear() { placed_.clear(); }
    // Adds a placed rectangle, unchecked.
    void claim(const Rect& r) { placed_.push_back(r); }
    // Where a rectangle of r's size goes, near r, on a screen of width w and height h: the nearest
    // free place found by a bounded search, or the merely clamped rectangle when none is found. The
    // result is not claimed. A rectangle or screen with a coordinate that is not a finite number
    // comes back unchanged; one without a positive finite width and height is only clamped.
    Rect resolve(const Rect& r, float w, float h) const;

    const std::vector<Rect>& placed() const { return placed_; }

private:
    std::vector<Rect> placed_;
};

}  // namespace quarnel_app::smart_rect
