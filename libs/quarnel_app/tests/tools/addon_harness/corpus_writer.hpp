// Writes small addon corpora for the harness tests: one folder per addon under a fresh temporary
// root, each file given by its path inside the addon folder and its text.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace addon_corpus {

using Files = std::vector<std::pair<std::string, std::string>>;

class CorpusDir {
public:
    CorpusDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quarnel-corpus-XXXXXX").string();
        root_ = ::mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path();
    }
    ~CorpusDir() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    CorpusDir(const CorpusDir&) = delete;
    CorpusDir& operator=(const CorpusDir&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // <root>/<addon>/<file> for every file; folders inside the addon are made as needed.
    void add(std::string_view addon, const Files& files) const {
        for (const auto& [path, text] : files) {
            const auto full = root_ / std::string(addon) / path;
            std::filesystem::create_directories(full.parent_path());
            std::ofstream(full, std::ios::binary) << text;
        }
        std::filesystem::create_directories(root_ / std::string(addon));
    }

private:
    std::filesystem::path root_;
};

}  // namespace addon_corpus
