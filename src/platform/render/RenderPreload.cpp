/*
 * Describes textures and meshes to the background loader as two sets of callbacks. A path is
 * claimed by its extension, decoded without touching the cache, adopted into the cache, and then
 * prepared on the GPU if a backend exists.
 */
#include "platform/render/RenderPreload.h"

#include "platform/data/AssetPreload.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace kz {

void registerRenderPreloads() {
    PreloadKind textures;
    textures.name = "texture";
    textures.claims = [](std::string_view p) { return hasExtension(p, {".png", ".jpg", ".jpeg", ".tga", ".bmp"}); };
    textures.cached = [](const std::string& p) { return isTextureAssetCached(p); };
    // The result travels as shared_ptr<void>, and adopt casts it back without a check, so decode
    // and adopt must agree on the type.
    textures.decode = [](const std::string& p, std::string& e) -> std::shared_ptr<void> { return readTextureAsset(p, e); };
    textures.adopt = [](const std::string&, std::shared_ptr<void> d) {
        adoptTextureAsset(std::static_pointer_cast<Texture>(d));
    };
    textures.prepare = [](const std::string& p) {
        std::string error;
        // With the path already cached, textureAsset() is a plain lookup and reads no file here.
        // Without a backend there is nothing to upload to.
        if (GLBackend* gl = GLBackend::current(); gl && isTextureAssetCached(p))
            if (TextureRef t = textureAsset(p, error)) gl->prepare(*t);
    };
    addPreloadKind(std::move(textures));

    PreloadKind meshes;
    meshes.name = "mesh";
    meshes.claims = [](std::string_view p) { return hasExtension(p, {".obj"}); };
    meshes.cached = [](const std::string& p) { return isMeshAssetCached(p); };
    meshes.decode = [](const std::string& p, std::string& e) -> std::shared_ptr<void> { return readMeshAsset(p, e); };
    meshes.adopt = [](const std::string&, std::shared_ptr<void> d) { adoptMeshAsset(std::static_pointer_cast<Mesh>(d)); };
    meshes.prepare = [](const std::string& p) {
        std::string error;
        // The same rule as for textures: only a cached mesh is uploaded.
        if (GLBackend* gl = GLBackend::current(); gl && isMeshAssetCached(p))
            if (MeshRef m = meshAsset(p, error)) gl->prepare(*m);
    };
    addPreloadKind(std::move(meshes));
}

// Known to every program that links the library, as its component types are.
[[maybe_unused]] static const bool kPreloadsRegistered = (registerRenderPreloads(), true);

}  // namespace kz
