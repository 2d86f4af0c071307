/*
 * Keeps the registered binding commands and moves key lists between the current bindings and the
 * stored sets. Registration fills the entries, the name index and the rows together, and lookups
 * by name go through the index. The current bindings are a separate copy: binding a key changes
 * that copy alone, load overwrites it from a set, and save copies it into one and queues a
 * request. Registration, a successful binding and a load of a known set each raise the generation
 * counter.
 */
#include "quarnel_ui/script/keybind/state.hpp"

#include <algorithm>

#include "quarnel_ui/script/keybind/keybind.hpp"

namespace quarnel_ui::script::keybind {

namespace keybind_state_detail {

std::string keybind_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

bool keybind_iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
               return up(x) == up(y);
           });
}

}  // namespace keybind_state_detail

void KeybindState::register_records(std::optional<std::string_view> addon,
                                    const std::vector<bindings_xml::Binding>& records) {
    namespace d = keybind_state_detail;
    bool registered_any = false;
    for (const auto& record : records) {
        if (record.platform && *record.platform != "windows") continue;
        std::string key = d::keybind_upper(record.name);
        // Checked before the header step, so a skipped duplicate adds no header row either.
        if (name_index.contains(key)) continue;
        std::optional<std::string> header = record.header;
        // Within one call only the first command registered can get the addon's name as its
        // header: an addon "Foo" adds "HEADER_Foo" ahead of that command.
        if (!header && addon && !registered_any) header = std::string(*addon);
        if (header) {
            std::string text = "HEADER_" + *header;
            const bool present = std::any_of(rows.begin(), rows.end(), [&text](const Row& row) {
                const auto* h = std::get_if<HeaderRow>(&row);
                return h != nullptr && d::keybind_iequals(h->text, text);
            });
            if (!present) rows.emplace_back(HeaderRow{std::move(text)});
        }
        // Taken before the entry is appended, so the index and the row both hold the position the
        // entry is about to get.
        const size_t number = entries.size();
        name_index.emplace(std::move(key), number);
        entries.push_back(Entry{record.name, record.body, record.run_on_up, record.hidden});
        rows.emplace_back(CommandRow{number});
        registered_any = true;
    }
    ++generation;
}

bool KeybindState::set_binding(std::string_view key, std::optional<std::string_view> command) {
    const auto canonical = normalize_binding_key(key);
    if (!canonical) return false;
    bind_key(bindings, *canonical, command);
    ++generation;
    return true;
}

void KeybindState::load(uint32_t set) {
    const PairList* chosen = nullptr;
    switch (set) {
        case kDefaultSet: chosen = &defaults; break;
        case kAccountSet: chosen = account_set ? &*account_set : &defaults; break;
        case kCharacterSet:
            // With an account set but no character set, load(2) copies the account list, and the
            // current set still becomes 2.
            chosen = character_set ? &*character_set : account_set ? &*account_set : &defaults;
            break;
        default: return;
    }
    bindings = *chosen;
    // Loading the defaults keeps the set number: after load(1) and then load(0) it is still 1.
    if (set != kDefaultSet) current_set = set;
    ++generation;
}

void KeybindState::save(uint32_t set) {
    if (set == kAccountSet) {
        account_set = bindings;
        // With the character set gone, a later load(2) falls back to the account list just saved.
        character_set.reset();
    } else if (set == kCharacterSet) {
        character_set = bindings;
    } else {
        return;
    }
    current_set = set;
    requests.push_back(set);
}

std::vector<std::string> KeybindState::keys_of(std::string_view command) const {
    std::vector<std::string> keys;
    for (const auto& [key, bound] : bindings)
        if (keybind_state_detail::keybind_iequals(bound, command)) keys.push_back(key);
    return keys;
}

bool KeybindState::visible(const Row& row) const {
    const auto* command = std::get_if<CommandRow>(&row);
    return command == nullptr || command->entry >= entries.size() || !entries[command->entry].hidden;
}

std::vector<SnapshotRow> KeybindState::snapshot() const {
    namespace d = keybind_state_detail;
    std::vector<SnapshotRow> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) out.push_back(SnapshotRow{entry.name, keys_of(entry.name)});
    for (const auto& [key, command] : bindings) {
        // Registered commands already got their keys in the first loop; the rest are bound to
        // unregistered names and are grouped into one row per command, ignoring case.
        if (name_index.contains(d::keybind_upper(command))) continue;
        auto row = std::find_if(out.begin(), out.end(),
                                [&command](const SnapshotRow& r) { return d::keybind_iequals(r.command, command); });
        if (row != out.end()) {
            row->keys.push_back(key);
        } else {
            out.push_back(SnapshotRow{command, {key}});
        }
    }
    return out;
}

const Entry* KeybindState::find(std::string_view command) const {
    const auto it = name_index.find(keybind_state_detail::keybind_upper(command));
    // The pointer is good only until the next registration, which may reallocate the entries.
    return it == name_index.end() ? nullptr : &entries[it->second];
}

}  // namespace quarnel_ui::script::keybind
