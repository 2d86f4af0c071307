// Asset loaders and the load context. A loader turns a file's bytes into one asset of its type, with
// typed settings; while it runs it may start dependent loads and add labelled sub-assets
// ("model.m2#clip3"). Loaders run on the asset I/O pool, several at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/io.hpp"
#include "engine/core/error.hpp"

namespace engine {

class LoadContext;

namespace detail {

struct ErasedAsset {
    virtual ~ErasedAsset() = default;
};
template <class A>
struct TypedAsset final : ErasedAsset {
    explicit TypedAsset(A v) : value(std::move(v)) {}
    A value;
};

struct LabeledAsset {
    std::string label;
    UntypedHandle handle;
    std::unique_ptr<ErasedAsset> asset;
};

struct ErasedLoader {
    virtual ~ErasedLoader() = default;
    virtual std::vector<std::string> extensions() const = 0;
    virtual TypeIndex asset_type() const = 0;
    virtual TypeIndex settings_type() const = 0;
    virtual std::shared_ptr<const void> default_settings() const = 0;
    virtual Result<std::unique_ptr<ErasedAsset>> load(std::vector<uint8_t> bytes, const void* settings, LoadContext& ctx) = 0;
};

struct ServerState;

}  // namespace detail

template <class A, class S = std::monostate>
struct AssetLoader {
    using Asset = A;
    using Settings = S;
    virtual ~AssetLoader() = default;
    // File extensions without the dot ("blp", "m2"); compared without regard to case.
    virtual std::vector<std::string> extensions() const = 0;
    virtual Result<A> load(std::vector<uint8_t> bytes, const S& settings, LoadContext& ctx) = 0;
};

class LoadContext {
public:
    LoadContext(std::shared_ptr<detail::ServerState> server, std::string path);

    // The asset path being loaded, without a label ("mpq://textures/a@rc.blp").
    std::string_view path() const { return path_; }

    // Starts (or finds) the load of another asset this one depends on. The asset counts as loaded
    // with its dependencies once these are loaded with theirs.
    template <class B>
    Handle<B> load(std::string_view path) {
        return load_dependency(path, type_index<B>()).template typed<B>();
    }
    // Reads another file whole through the source its path names ("mpq://world/x_000.wmo"), on
    // the loader's own thread; the file is remembered among the load's read files.
    std::expected<std::vector<uint8_t>, IoError> read(std::string_view path);
    const std::vector<std::string>& read_files() const { return read_files_; }

    // Adds a sub-asset under "path#label"; a load of that path finds it.
    template <class B>
    Handle<B> add_labeled(std::string label, B asset) {
        return add_labeled_erased(std::move(label), type_index<B>(), std::make_unique<detail::TypedAsset<B>>(std::move(asset)))
            .template typed<B>();
    }

    // For the server.
    std::vector<UntypedAssetId>& dependencies() { return deps_; }
    std::vector<detail::LabeledAsset>& labeled() { return labeled_; }

private:
    UntypedHandle load_dependency(std::string_view path, TypeIndex type);
    UntypedHandle add_labeled_erased(std::string label, TypeIndex type, std::unique_ptr<detail::ErasedAsset> asset);

    std::shared_ptr<detail::ServerState> server_;
    std::string path_;
    std::vector<UntypedAssetId> deps_;
    std::vector<detail::LabeledAsset> labeled_;
    std::vector<std::string> read_files_;
};

namespace detail {

template <class A, class S>
struct TypedLoader final : ErasedLoader {
    explicit TypedLoader(std::unique_ptr<AssetLoader<A, S>> l) : inner(std::move(l)) {}
    std::vector<std::string> extensions() const override { return inner->extensions(); }
    TypeIndex asset_type() const override { return type_index<A>(); }
    TypeIndex settings_type() const override { return type_index<S>(); }
    std::shared_ptr<const void> default_settings() const override { return std::make_shared<const S>(); }
    Result<std::unique_ptr<ErasedAsset>> load(std::vector<uint8_t> bytes, const void* settings, LoadContext& ctx) override {
        const S& s = *static_cast<const S*>(settings);
        auto r = inner->load(std::move(bytes), s, ctx);
        if (!r) return std::unexpected(std::move(r.error()));
        return std::unique_ptr<ErasedAsset>(std::make_unique<TypedAsset<A>>(std::move(*r)));
    }
    std::unique_ptr<AssetLoader<A, S>> inner;
};

}  // namespace detail
}  // namespace engine
