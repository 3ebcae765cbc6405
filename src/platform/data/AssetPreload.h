#pragma once
// The kinds of asset file a background scene load reads ahead. The render and audio layers
// register theirs (textures, meshes, sounds) when their types are registered. A background load
// finds the content paths its scene and templates name, asks each kind whether it holds the
// file already, decodes the others on a worker thread, then hands each result back to its kind
// on the main thread (into the cache the loaders read) and lets the kind ready it (a GPU
// upload), one asset a unit of the frame's budget. Building the scene afterwards finds every
// asset in the caches, so the frames stay short.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct PreloadKind {
    std::string name;
    // Whether a content path is a file of this kind (by its extension). Any thread.
    std::function<bool(std::string_view path)> claims;
    // Main thread: the loaders hold this path already.
    std::function<bool(const std::string& path)> cached;
    // Worker thread: reads and decodes the file. It may touch no cache, world, log or other
    // main-thread state; null with a message when the file does not read.
    std::function<std::shared_ptr<void>(const std::string& path, std::string& error)> decode;
    // Main thread: puts a decoded asset where the loaders find it (unless they found the file
    // meanwhile).
    std::function<void(const std::string& path, std::shared_ptr<void> decoded)> adopt;
    // Main thread, may be empty: readies an adopted asset for use (uploads it to the GPU).
    std::function<void(const std::string& path)> prepare;
};

// Adds a kind, or replaces the one of the same name.
void addPreloadKind(PreloadKind kind);
// The kind that claims a path, or null.
const PreloadKind* preloadKindFor(std::string_view path);
const std::vector<PreloadKind>& preloadKinds();

// Whether a path names a file by one of these extensions (case-insensitive).
bool hasExtension(std::string_view path, std::initializer_list<std::string_view> extensions);

}  // namespace kz
