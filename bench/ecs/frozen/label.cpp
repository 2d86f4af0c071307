/*
 * Interns label texts in one mutex-guarded set; entries are never erased, so equal texts share one
 * stored string and view.
 */
#include "bench/ecs/frozen/label.hpp"

#include <mutex>
#include <set>

namespace engine::frozen {

Label Label::intern(std::string text) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> texts;  // node-based: views stay valid
    std::lock_guard g(lock);
    auto it = texts.find(text);
    if (it == texts.end()) it = texts.insert(std::move(text)).first;
    return Label{*it};
}

}  // namespace engine::frozen
