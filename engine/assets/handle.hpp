// Asset ids and handles. A strong handle keeps its asset alive: when the last strong handle of an
// asset is dropped (on any thread), its store removes the asset at the next upkeep. A weak handle is
// only the id. Handles compare by id.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/type_index.hpp"

namespace engine {

struct UntypedAssetId {
    TypeIndex type = ~0u;
    uint32_t index = ~0u, gen = 0;
    bool valid() const { return index != ~0u; }
    auto operator<=>(const UntypedAssetId&) const = default;
};

template <class A>
struct AssetId {
    // Fixed ids (chosen by the program, not allocated) carry this generation.
    static constexpr uint32_t fixed_gen = 0xFFFFFFFFu;

    uint32_t index = ~0u, gen = 0;

    static AssetId fixed(uint32_t n) { return {n, fixed_gen}; }
    static AssetId from_untyped(UntypedAssetId u) { return {u.index, u.gen}; }
    bool is_fixed() const { return gen == fixed_gen; }
    bool valid() const { return index != ~0u; }
    UntypedAssetId untyped() const { return {type_index<A>(), index, gen}; }
    auto operator<=>(const AssetId&) const = default;
};

namespace detail {

class HandleProvider;

// Shared by all strong handles of one asset; tells the provider when the last one goes.
struct StrongHandle {
    UntypedAssetId id;
    std::weak_ptr<HandleProvider> provider;
    std::string path;  // the asset path it was loaded from ("" for added assets)
    ~StrongHandle();
};

// Hands out the ids of one asset type (thread-safe) and collects the ids whose last strong handle
// was dropped, for the store and for the asset server.
class HandleProvider : public std::enable_shared_from_this<HandleProvider> {
public:
    explicit HandleProvider(TypeIndex type) : type_(type) {}
    TypeIndex type() const { return type_; }

    UntypedAssetId reserve();
    // Frees an index for reuse under the next generation.
    void release(UntypedAssetId id);
    // The strong handle of a live id: the existing one when some handle still holds it, else a
    // new one.
    std::shared_ptr<StrongHandle> strong(UntypedAssetId id, std::string path = {});
    // A live strong handle of the id, or none (never creates one).
    std::shared_ptr<StrongHandle> existing(UntypedAssetId id);
    bool has_strong(UntypedAssetId id);
    // The id was handed out and not released since.
    bool current(UntypedAssetId id);

    // Ids whose last strong handle went and that no handle took up again since.
    std::vector<UntypedAssetId> take_dropped_for_store();
    std::vector<UntypedAssetId> take_dropped_for_server();

    void on_drop(UntypedAssetId id);

private:
    std::vector<UntypedAssetId> take_dropped(std::vector<UntypedAssetId>& list, bool current_only);

    TypeIndex type_;
    std::mutex mutex_;
    std::vector<uint32_t> gens_;
    std::vector<uint32_t> free_;
    struct Live {
        UntypedAssetId id;
        std::weak_ptr<StrongHandle> handle;
    };
    std::vector<Live> live_;  // by index; only entries whose generation matches count
    std::vector<UntypedAssetId> dropped_store_, dropped_server_;
};

}  // namespace detail

class UntypedHandle;

template <class A>
class Handle {
public:
    Handle() = default;
    // A weak handle: the id alone.
    static Handle weak(AssetId<A> id) {
        Handle h;
        h.id_ = id;
        return h;
    }
    static Handle fixed(uint32_t n) { return weak(AssetId<A>::fixed(n)); }

    AssetId<A> id() const { return id_; }
    bool is_strong() const { return strong_ != nullptr; }
    bool valid() const { return id_.valid(); }
    Handle make_weak() const { return weak(id_); }
    // The asset path it was loaded from ("" when added directly or weak).
    const std::string& path() const {
        static const std::string none;
        return strong_ ? strong_->path : none;
    }
    UntypedHandle untyped() const;

    bool operator==(const Handle& o) const { return id_ == o.id_; }
    auto operator<=>(const Handle& o) const { return id_ <=> o.id_; }

    // For the stores and the server.
    Handle(std::shared_ptr<detail::StrongHandle> s, AssetId<A> id) : strong_(std::move(s)), id_(id) {}

private:
    std::shared_ptr<detail::StrongHandle> strong_;
    AssetId<A> id_;
};

class UntypedHandle {
public:
    UntypedHandle() = default;
    UntypedHandle(std::shared_ptr<detail::StrongHandle> s, UntypedAssetId id) : strong_(std::move(s)), id_(id) {}
    UntypedAssetId id() const { return id_; }
    bool is_strong() const { return strong_ != nullptr; }
    // The typed handle when the type matches, else an invalid one.
    template <class A>
    Handle<A> typed() const {
        if (id_.type != type_index<A>()) return {};
        return Handle<A>(strong_, AssetId<A>::from_untyped(id_));
    }
    const std::shared_ptr<detail::StrongHandle>& strong() const { return strong_; }
    bool operator==(const UntypedHandle& o) const { return id_ == o.id_; }

private:
    std::shared_ptr<detail::StrongHandle> strong_;
    UntypedAssetId id_;
};

template <class A>
UntypedHandle Handle<A>::untyped() const {
    return UntypedHandle(strong_, id_.untyped());
}

}  // namespace engine
