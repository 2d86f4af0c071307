#include "quarnel_assets/paths.hpp"

namespace quarnel_assets {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string archive_path(std::string_view game_path) {
    std::string out(game_path);
    for (char& c : out) c = c == '\\' ? '/' : lower(c);
    return out;
}

std::string texture_url(std::string_view game_path, bool repeat_u, bool repeat_v) {
    const std::string path = archive_path(game_path);
    if (repeat_u && repeat_v) return "mpq://" + path;
    const char* marker = repeat_u ? "@rc" : (repeat_v ? "@cr" : "@cc");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return "mpq://" + path + marker;
    return "mpq://" + path.substr(0, dot) + marker + path.substr(dot);
}

std::string m2_url(std::string_view game_path) {
    std::string path = archive_path(game_path);
    // The path is already lower-cased, so ".MDX" matches too. A name with none of these extensions
    // simply gains ".m2".
    if (ends_with(path, ".mdx") || ends_with(path, ".mdl"))
        path.resize(path.size() - 4);
    else if (ends_with(path, ".m2"))
        path.resize(path.size() - 3);
    return "mpq://" + path + ".m2";
}

std::string wmo_url(std::string_view game_path) { return "mpq://" + archive_path(game_path); }

std::string skin_url(std::string_view folder, std::string_view name) {
    // Handled apart because joining an empty folder would put a stray slash before the name.
    if (folder.empty()) return "mpq://" + lowered(name) + ".blp";
    return "mpq://" + archive_path(folder) + "/" + lowered(name) + ".blp";
}

}  // namespace quarnel_assets
