// An ordered list of plug-ins: members can be disabled, replaced (new settings) or moved.
#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/app/plugin.hpp"

namespace engine {

class PluginGroupBuilder {
public:
    explicit PluginGroupBuilder(std::string name) : name_(std::move(name)) {}
    PluginGroupBuilder(PluginGroupBuilder&&) noexcept;
    PluginGroupBuilder& operator=(PluginGroupBuilder&&) noexcept;
    ~PluginGroupBuilder();

    // Appends; the same member (same type and name) is taken out of its old place first.
    PluginGroupBuilder& add(std::unique_ptr<Plugin> p);
    template <std::derived_from<Plugin> P>
    PluginGroupBuilder& add(P p) {
        return add(std::unique_ptr<Plugin>(std::make_unique<P>(std::move(p))));
    }
    PluginGroupBuilder& add(std::string name, void (*f)(App&)) {
        return add(std::unique_ptr<Plugin>(std::make_unique<FnPlugin>(std::move(name), f)));
    }
    template <class P>
    PluginGroupBuilder& disable() {
        return set_enabled(typeid(P), false);
    }
    template <class P>
    PluginGroupBuilder& enable() {
        return set_enabled(typeid(P), true);
    }
    // Replaces the member of type P in its place (a member that is absent is a set-up error).
    template <class P>
    PluginGroupBuilder& set(P replacement) {
        return replace(typeid(P), std::make_unique<P>(std::move(replacement)));
    }
    template <class Target, class P>
    PluginGroupBuilder& add_before(P p) {
        return insert_at(typeid(Target), std::make_unique<P>(std::move(p)), false);
    }
    template <class Target, class P>
    PluginGroupBuilder& add_after(P p) {
        return insert_at(typeid(Target), std::make_unique<P>(std::move(p)), true);
    }
    template <class P>
    bool contains() const {
        return find(typeid(P)) >= 0;
    }
    template <class P>
    bool enabled() const {
        int i = find(typeid(P));
        return i >= 0 && entries_[size_t(i)].enabled;
    }

    const std::string& name() const { return name_; }
    // The enabled members in order (the builder is left empty).
    std::vector<std::unique_ptr<Plugin>> finish();
    // Mistakes made while building the group (set() of an absent member and the like).
    const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string> names() const;

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<Plugin> plugin;
        bool enabled = true;
    };
    int find(std::type_index t) const;
    int find_same(const Plugin& p) const;
    PluginGroupBuilder& set_enabled(std::type_index t, bool on);
    PluginGroupBuilder& replace(std::type_index t, std::unique_ptr<Plugin> p);
    PluginGroupBuilder& insert_at(std::type_index target, std::unique_ptr<Plugin> p, bool after);

    std::string name_;
    std::vector<Entry> entries_;
    std::vector<std::string> errors_;
};

}  // namespace engine
