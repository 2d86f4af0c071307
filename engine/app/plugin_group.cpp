/*
 * Keeps an ordered list of plug-ins that callers edit before an app takes it. Lookups go two ways:
 * by type alone to disable, replace or find an anchor, and by type plus name to spot a repeat when
 * a member is added or placed. An edit that names an absent member records a message instead of
 * throwing, so a chain of calls goes on. Taking the result moves the enabled plug-ins out and
 * empties the list.
 */
#include "engine/app/plugin_group.hpp"

#include <typeinfo>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include <fmt/format.h>

namespace engine {

namespace {
// The demangler returns a malloc'd buffer, hence the free deleter; if it fails, the raw type name
// is used.
std::string readable(std::type_index t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}
}  // namespace

// Dereferencing this yields the dynamic type, so a derived plug-in gets its own name from this
// base method.
std::string Plugin::name() const { return readable(typeid(*this)); }

PluginGroupBuilder::PluginGroupBuilder(PluginGroupBuilder&&) noexcept = default;
PluginGroupBuilder& PluginGroupBuilder::operator=(PluginGroupBuilder&&) noexcept = default;
PluginGroupBuilder::~PluginGroupBuilder() = default;

int PluginGroupBuilder::find(std::type_index t) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type == t) return int(i);
    return -1;
}

// The name matters because function plug-ins share the type FnPlugin: "fn_a" and "fn_b" can both
// be members, while a second "fn_a" counts as a repeat.
int PluginGroupBuilder::find_same(const Plugin& p) const {
    std::type_index t = typeid(p);
    auto name = p.name();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type == t && entries_[i].plugin && entries_[i].plugin->name() == name) return int(i);
    return -1;
}

PluginGroupBuilder& PluginGroupBuilder::add(std::unique_ptr<Plugin> p) {
    Plugin& ref = *p;
    std::type_index t = typeid(ref);
    // A repeat moves to the end: adding 1 again to [1, 2, 3] gives [2, 3, 1], with the new object
    // in place of the old.
    if (int i = find_same(ref); i >= 0) entries_.erase(entries_.begin() + i);
    entries_.push_back({t, std::move(p), true});
    return *this;
}

PluginGroupBuilder& PluginGroupBuilder::set_enabled(std::type_index t, bool on) {
    int i = find(t);
    if (i < 0)
        errors_.push_back(fmt::format("the group has no member `{}` to {}", readable(t), on ? "enable" : "disable"));
    else
        entries_[size_t(i)].enabled = on;
    return *this;
}

PluginGroupBuilder& PluginGroupBuilder::replace(std::type_index t, std::unique_ptr<Plugin> p) {
    int i = find(t);
    if (i < 0) {
        errors_.push_back(fmt::format("the group has no member `{}` to replace", p->name()));
        return *this;
    }
    // Only the object changes. The entry keeps its place and its enabled flag, so replacing a
    // disabled member does not turn it back on.
    entries_[size_t(i)].plugin = std::move(p);
    return *this;
}

PluginGroupBuilder& PluginGroupBuilder::insert_at(std::type_index target, std::unique_ptr<Plugin> p, bool after) {
    Plugin& ref = *p;
    std::type_index t = typeid(ref);
    if (int old = find_same(ref); old >= 0) entries_.erase(entries_.begin() + old);
    // Looked up after the erase, which may have shifted the target. Placing 1 after 3 in [1, 2, 3]
    // erases index 0, finds 3 at index 1 and inserts at index 2: [2, 3, 1].
    int i = find(target);
    if (i < 0) {
        errors_.push_back(fmt::format("the group has no member `{}` to place `{}` {}", readable(target), p->name(),
                                      after ? "after" : "before"));
        return *this;
    }
    entries_.insert(entries_.begin() + i + (after ? 1 : 0), Entry{t, std::move(p), true});
    return *this;
}

std::vector<std::unique_ptr<Plugin>> PluginGroupBuilder::finish() {
    std::vector<std::unique_ptr<Plugin>> out;
    for (auto& e : entries_)
        if (e.enabled) out.push_back(std::move(e.plugin));
    // Also destroys the disabled plug-ins, which were not moved out. The group's name and errors
    // stay readable.
    entries_.clear();
    return out;
}

std::vector<std::string> PluginGroupBuilder::names() const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.enabled) out.push_back(e.plugin->name());
    return out;
}

}  // namespace engine
