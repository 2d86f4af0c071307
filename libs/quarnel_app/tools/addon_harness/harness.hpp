// The addon corpus survey harness: loads every addon of a corpus folder into a fresh, seated
// interface script host and reports what each one lacks. A development instrument: nothing in the
// program calls it, it writes no file and logs nothing, and every result is a returned value.
//
// Files:
//   harness.hpp    the shared records and every entry and helper operation
//   corpus.cpp     corpus, manifest_path, read_manifest, parsed_manifest, source_files, source_texts,
//                  read_text, as_text, is_lua, framexml_digest
//   seat.cpp       seated_host, seat_a_session, drive_login, drive_session_start,
//                  first_line_lowered and the per-process caches (seat.hpp)
//   load.cpp       load_addon_files, load_dependencies
//   scan.cpp       strip_lua, is_ident, scan_source, local_widget_kinds, binder_names, methods_defined_by
//   methods.cpp    widget_method_kinds, only_on
//   analysis.cpp   missing_calls, missing_templates, missing_inherits, unresolved_from,
//                  normalise_error, surface
//   probe.cpp, render.cpp, use_probe.cpp   the three probes
//   survey.cpp     survey, survey_one
//   together.cpp   survey_together
//   demand.cpp     the demand tables, row finders and blockers
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/toc.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script {
class UiScript;
struct LuaError;
}

namespace quarnel_app::addon_harness {

using Path = std::filesystem::path;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::addon::AddOnInfo;
using NameSet = std::set<std::string>;  // byte-wise order
using Texts = std::vector<std::string>;

inline constexpr uint64_t INSTRUCTION_BUDGET = 200'000'000;
inline constexpr float SCREEN_W = 1024.0f;
inline constexpr float SCREEN_H = 768.0f;

// ---- corpus and files -------------------------------------------------------------------------

struct Corpus {
    Texts names;          // directory order
    NameSet lower_names;  // ASCII lower case
    std::vector<AddOnInfo> infos;
};

Corpus corpus(const Path& folder);
std::optional<Path> manifest_path(const Path& folder, std::string_view name);
// The parsed manifest at that path: none when the file cannot be read, or (parsed_manifest) an
// empty manifest.
std::optional<quarnel_ui::toc::Toc> read_manifest(const Path& manifest);
quarnel_ui::toc::Toc parsed_manifest(const Path& manifest);
// Interface paths ("Interface/AddOns/<name>/...") of every source file the manifest reaches.
Texts source_files(const Path& folder, std::string_view name, const Texts& manifest_files);
// An interface path and the decoded text of the file there.
using SourceTexts = std::vector<std::pair<std::string, std::string>>;
// The files of source_files that could be read, in its order, each with its text: one read each.
SourceTexts source_texts(const Path& folder, std::string_view name, const Texts& manifest_files);
std::optional<std::string> read_text(const Path& folder, std::string_view path);
// A file's bytes seen as text, unchanged (no decoding).
std::string_view as_text(const std::vector<uint8_t>& bytes);
bool is_lua(std::string_view file_name);
std::string framexml_digest();

// ---- seating ----------------------------------------------------------------------------------

// Whether the instruction budget is set before the stock interface loads, or left to the caller.
enum class StockLoadBudget { Set, Unset };
// A fresh host of the harness's screen size with these addons registered, seated (seat_a_session)
// and with the stock interface loaded; the host's creation error when it cannot be made.
std::expected<UiScript, quarnel_ui::script::LuaError> seated_host(const std::vector<AddOnInfo>& infos,
                                                                  const std::optional<Path>& folder,
                                                                  StockLoadBudget budget);
void seat_a_session(UiScript& host);
// The login events in their order, then ten frames of a tenth of a second each.
void drive_login(UiScript& host);
// ADDON_LOADED for `name`, then drive_login; collects the errors charged to the addon `name`.
Texts drive_session_start(UiScript& host, std::string_view name, const NameSet& lower_names);
// Whether the stock interface's global strings were found (fills that cache; see seat.hpp).
bool seated_with_global_strings();
// The error's first line (without a trailing carriage return) in ASCII lower case: the line errors
// are charged to addons by.
std::string first_line_lowered(std::string_view error);
// True when the error was raised on behalf of another corpus addon and is not `name`'s.
bool raised_inside_another_addons_own_file(std::string_view error, std::string_view name, const NameSet& lower_names);
// Whether the text names a file of the addon: "\name\" anywhere, "name/" anywhere, or "name\"
// at its start. Plain and case-sensitive: callers lower both first.
bool names_file_of(std::string_view text, std::string_view name);

// ---- loading ----------------------------------------------------------------------------------

struct AbsentFiles {
    Texts own;
    Texts elsewhere;
    bool operator==(const AbsentFiles&) const = default;
};

struct FileLoad {
    Texts errors;
    AbsentFiles absent;
    bool failed = false;
    bool operator==(const FileLoad&) const = default;
};

struct LoadedDep {
    std::string name;  // as the dependent manifest writes it
    FileLoad files;
    bool operator==(const LoadedDep&) const = default;
};

FileLoad load_addon_files(UiScript& host, const Path& folder, std::string_view name, const quarnel_ui::toc::Toc& toc);
void load_dependencies(UiScript& host, const Path& folder, const quarnel_ui::toc::Toc& toc, const NameSet& lower_names,
                       NameSet& visited, std::vector<LoadedDep>& loaded);

// ---- source scan ------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 16> WIDGET_KINDS = {
    "Frame",        "Button",      "CheckButton",  "EditBox",      "StatusBar",   "Slider",
    "ScrollFrame",  "Model",       "PlayerModel",  "MessageFrame", "ScrollingMessageFrame",
    "ColorSelect",  "SimpleHTML",  "MovieFrame",   "GameTooltip",  "Minimap"};

using NamePairs = std::set<std::pair<std::string, std::string>>;

struct SourceScan {
    NameSet calls;
    NameSet tables;
    NameSet methods;
    NameSet defined;
    NameSet fields_defined;
    NameSet fields_read;
    NamePairs kind_methods;      // (widget kind, method)
    NamePairs receiver_methods;  // (receiver name, method)
    NameSet loose_methods;
    bool operator==(const SourceScan&) const = default;
};

std::string strip_lua(std::string_view text, bool keep_strings);
bool is_ident(std::string_view name);
void scan_source(std::string_view file_name, std::string_view text, SourceScan& scan);
std::map<std::string, std::optional<std::string>> local_widget_kinds(std::string_view kept_text);
NameSet binder_names(std::string_view kept_text);
using MethodCache = std::map<std::string, NameSet>;
const NameSet& methods_defined_by(const Path& folder, std::string_view name, MethodCache& cache);

// ---- widget method probe ----------------------------------------------------------------------

struct MethodOracle {
    Texts roster;                      // kinds that could be created, in probe order
    std::map<std::string, Texts> rows; // method → kinds of the roster that have it
    bool operator==(const MethodOracle&) const = default;
};

std::optional<MethodOracle> widget_method_kinds(UiScript& host, const Texts& names);
Texts only_on(const Texts& kinds, const Texts& others);

// ---- analysis ---------------------------------------------------------------------------------

struct CallGaps {
    Texts missing_calls;
    Texts missing_tables;
    NameSet plain_candidates;
    NameSet tested_candidates;
};

CallGaps missing_calls(const SourceScan& scan, const NameSet& globals_before, const NameSet& dependency_members);
// Over texts already read, and over files read here (a file that cannot be read is passed over).
Texts missing_templates(UiScript& host, const SourceTexts& sources);
Texts missing_templates(UiScript& host, const Path& folder, const Texts& files);
Texts missing_inherits(UiScript& host, const SourceTexts& sources);
Texts missing_inherits(UiScript& host, const Path& folder, const Texts& files);
Texts unresolved_from(const NameSet& names, const std::optional<MethodOracle>& oracle);
// kind_methods_missing and ambiguous_methods (rules 5 and 6).
struct MethodGaps {
    Texts kind_methods_missing;
    Texts ambiguous_methods;
};
MethodGaps method_gaps(UiScript& host, const SourceScan& scan, const NameSet& plain_candidates,
                       const std::optional<MethodOracle>& oracle);
std::string normalise_error(std::string_view message);
std::vector<std::pair<std::string, std::string>> surface();

// ---- probes -----------------------------------------------------------------------------------

struct RenderReport {
    Texts owners;  // ascending, each once
    size_t in_new_frames = 0;
    size_t in_existing_frames = 0;
    bool operator==(const RenderReport&) const = default;
};

struct UseReport {
    Texts frames;
    Texts errors;
    size_t probed = 0;
    size_t candidates = 0;
    bool operator==(const UseReport&) const = default;
};

// ---- survey -----------------------------------------------------------------------------------

struct AddonReport {
    std::string name;
    std::vector<uint32_t> interface_versions;
    Texts load_errors;
    Texts absent_own;
    Texts absent_elsewhere;
    Texts missing_dependencies;
    Texts missing_calls;
    Texts missing_tables;
    Texts missing_templates;
    Texts missing_inherits;
    Texts missing_methods;
    Texts feature_tested_methods;
    Texts kind_methods_missing;
    Texts ambiguous_methods;
    Texts session_errors;
    Texts probe_errors;
    Texts warnings;
    RenderReport render;
    UseReport used;
    bool loaded = false;
    bool operator==(const AddonReport&) const = default;
};

std::vector<AddonReport> survey(const Path& folder);
AddonReport survey_one(const Path& folder, std::string_view name, const NameSet& lower_names,
                       const std::vector<AddOnInfo>& infos, MethodCache& cache);

}  // namespace quarnel_app::addon_harness
