// What the self-update's installation tests build: signed update files naming an archive, an
// application bundle ".../Kelvane.app/Contents/MacOS/kelvane" whose program file holds a build
// mark, archives of such bundles made with zip, and stand-in tools (an unpacker over unzip and a
// signature checker with a chosen exit status) that log their arguments.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/arena/skarrow/update/common.hpp"
#include "quarnel_app/arena/skarrow/update/file.hpp"
#include "quarnel_app/tests/arena/skarrow/update/signed_file.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace update_fixture {

namespace fs = std::filesystem;

inline std::string sha256_of(const std::string& bytes) {
    return quarnel_app::skarrow::update::sha256_hex(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The update file, signed with the tests' key, naming one windows zip archive of these bytes.
inline std::string signed_update(const std::string& version, const std::string& commit, const std::string& archive,
                                 const std::string& url) {
    const std::string row =
        fmt::format("artifact windows zip app {} {} {}", archive.size(), sha256_of(archive), url);
    return update_test::signed_file(update_test::update_body(version, commit, row));
}

inline void write_file(const fs::path& path, const std::string& bytes) { quarnel_app_test::spit(path, bytes); }
inline std::string read_file(const fs::path& path) { return quarnel_app_test::slurp(path); }

// A shell script at `path` that its owner may run; returns the path.
inline fs::path write_script(const fs::path& path, const std::string& body) {
    write_file(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

// A bundle folder "<parent>/<name>" whose program file holds `mark`; returns the program's path.
inline fs::path make_bundle(const fs::path& parent, const std::string& name, const std::string& mark) {
    const fs::path program = parent / name / "Contents" / "MacOS" / "kelvane";
    write_file(program, mark);
    return program;
}

// Zips the entries of `folder` (recursively, as they are named there) into `archive`.
inline void zip_folder(const fs::path& folder, const fs::path& archive) {
    fs::create_directories(archive.parent_path());
    const std::string cmd = fmt::format("cd '{}' && /usr/bin/zip -qry '{}' .", folder.string(), archive.string());
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("zip failed: " + cmd);
}

// The stand-in unpacker and signature checker in `folder`. Each appends its arguments, one line per
// call, to "<tool>.calls" beside it. The unpacker refuses any other argument shape than
// "-x -k archive folder"; the checker refuses any other than "--verify --deep --strict app" and
// otherwise exits with `codesign_status`, after running `codesign_extra` (shell text, $4 the app).
struct StandInTools {
    fs::path folder;
    quarnel_app::skarrow::update::Tools tools;

    explicit StandInTools(const fs::path& where, int codesign_status = 0, const std::string& codesign_extra = {})
        : folder(where) {
        fs::create_directories(folder);
        tools.curl = "/usr/bin/curl";
        tools.ditto = folder / "ditto";
        tools.codesign = folder / "codesign";
        write_script(tools.ditto, fmt::format("echo \"$*\" >> '{}'\n"
                                              "[ $# -eq 4 ] && [ \"$1\" = -x ] && [ \"$2\" = -k ] || exit 64\n"
                                              "exec /usr/bin/unzip -qo \"$3\" -d \"$4\"\n",
                                              calls_path("ditto").string()));
        write_script(tools.codesign,
                     fmt::format("echo \"$*\" >> '{}'\n"
                                 "[ $# -eq 4 ] && [ \"$1\" = --verify ] && [ \"$2\" = --deep ] && [ \"$3\" = --strict ] "
                                 "|| exit 64\n{}\nexit {}\n",
                                 calls_path("codesign").string(), codesign_extra, codesign_status));
    }

    fs::path calls_path(const std::string& tool) const { return folder / (tool + ".calls"); }
    // The logged calls of a tool, one argument line each.
    std::vector<std::string> calls(const std::string& tool) const {
        std::vector<std::string> out;
        if (!fs::exists(calls_path(tool))) return out;
        std::string all = read_file(calls_path(tool));
        size_t at = 0;
        while (at < all.size()) {
            const size_t end = all.find('\n', at);
            out.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return out;
    }
};

}  // namespace update_fixture
