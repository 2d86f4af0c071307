// Plug-ins: a feature's registrations in one build step, with finish (after every build, once the
// render device exists) and cleanup steps. Plain functions serve as plug-ins too.
#pragma once

#include <string>

#include "engine/app/fwd.hpp"

namespace engine {

struct Plugin {
    virtual ~Plugin() = default;
    // The plug-in's type name ("quarnel_world::sun::SunPlugin") unless it gives its own.
    virtual std::string name() const;
    // A unique plug-in added a second time is refused as a set-up error.
    virtual bool unique() const { return true; }
    virtual void build(App&) = 0;
    virtual void finish(App&) {}
    virtual void cleanup(App&) {}
};

// A plain function as a plug-in, known by the name it is given (unique like any other).
struct FnPlugin final : Plugin {
    FnPlugin(std::string n, void (*f)(App&)) : label(std::move(n)), fn(f) {}
    std::string name() const override { return label; }
    void build(App& app) override { fn(app); }
    std::string label;
    void (*fn)(App&);
};

}  // namespace engine
