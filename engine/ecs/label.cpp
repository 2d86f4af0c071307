/*
 * Interns label text and separately records which labels were noted, each in a process-wide set
 * under its own mutex. Interning alone does not make label_known true; declare_set does both.
 */
#include "engine/ecs/label.hpp"

#include <mutex>
#include <set>

namespace engine {

Label Label::intern(std::string text) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> texts;  // node-based: views stay valid
    std::lock_guard g(lock);
    auto it = texts.find(text);
    // Nothing is ever erased, so a repeated text gets the stored copy's view.
    if (it == texts.end()) it = texts.insert(std::move(text)).first;
    return Label{*it};
}

namespace {
struct Known {
    std::mutex lock;
    std::set<std::string, std::less<>> names;
};
Known& known() {
    static Known k;
    return k;
}
}  // namespace

void note_label(Label l) {
    auto& k = known();
    std::lock_guard g(k.lock);
    if (k.names.find(l.name) == k.names.end()) k.names.emplace(l.name);
}

bool label_known(Label l) {
    auto& k = known();
    std::lock_guard g(k.lock);
    return k.names.find(l.name) != k.names.end();
}

Label declare_set(std::string_view name) {
    Label l = Label::intern(std::string(name));
    note_label(l);
    return l;
}

}  // namespace engine
