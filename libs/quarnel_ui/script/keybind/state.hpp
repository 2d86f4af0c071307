// The key-binding store the script model keeps: the registered binding commands (the interface's
// Bindings.xml and each addon's), the rows scripts page through, the current bindings the game side
// dispatches keys from, the default, account and character sets, and the save requests scripts made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/bindings_xml.hpp"

namespace quarnel_ui::script::keybind {

// (key, command): the key canonical, the command as the binder gave it.
using Pair = std::pair<std::string, std::string>;
using PairList = std::vector<Pair>;

// The binding set numbers.
inline constexpr uint32_t kDefaultSet = 0;
inline constexpr uint32_t kAccountSet = 1;
inline constexpr uint32_t kCharacterSet = 2;

// One registered command.
struct Entry {
    std::string name;  // as written in its Bindings.xml
    std::string script;
    bool run_on_up = false;
    bool hidden = false;
    bool operator==(const Entry&) const = default;
};

// One row of the list scripts page through: a header ("HEADER_" and the header name) or a command
// (an entry number).
struct HeaderRow {
    std::string text;
    bool operator==(const HeaderRow&) const = default;
};
struct CommandRow {
    size_t entry = 0;
    bool operator==(const CommandRow&) const = default;
};
using Row = std::variant<HeaderRow, CommandRow>;

// One row of the save snapshot: a command and its keys in order.
struct SnapshotRow {
    std::string command;
    std::vector<std::string> keys;
    bool operator==(const SnapshotRow&) const = default;
};

struct KeybindState {
    std::vector<Entry> entries;
    std::vector<Row> rows;
    std::unordered_map<std::string, size_t> name_index;  // upper-cased (ASCII) name → entry number
    PairList bindings;
    PairList defaults;
    std::optional<PairList> account_set;
    std::optional<PairList> character_set;
    std::vector<uint32_t> requests;  // set numbers to save, oldest first
    uint64_t generation = 0;
    uint32_t current_set = kDefaultSet;
    // How many of the addon loader's registration records have been taken in (see `take_in`).
    size_t taken_in = 0;

    // Registers the records in order; the first registration of a name wins. `addon`: the owning
    // addon, whose name heads its header-less commands.
    void register_records(std::optional<std::string_view> addon, const std::vector<bindings_xml::Binding>& records);
    // Binds (or, with no or an empty command, unbinds) the key; false for an invalid key name.
    bool set_binding(std::string_view key, std::optional<std::string_view> command);
    // Makes the set current: 0 default, 1 account (else default), 2 character (else account, else
    // default); other numbers change nothing.
    void load(uint32_t set);
    // Stores the current bindings as set 1 or 2 and queues its save; other numbers do nothing.
    void save(uint32_t set);
    // The keys bound to the command (ignoring ASCII case), in list order.
    std::vector<std::string> keys_of(std::string_view command) const;
    bool visible(const Row& row) const;
    // The rows the game side writes when it saves a set.
    std::vector<SnapshotRow> snapshot() const;
    // The entry of a command name (any ASCII case), or none.
    const Entry* find(std::string_view command) const;
};

}  // namespace quarnel_ui::script::keybind
