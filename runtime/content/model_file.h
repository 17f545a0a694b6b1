// Models as files: glTF 2.0 (binary .glb, or .gltf with its buffers embedded or beside it), read
// through tinygltf into the triangle lists the scene pass draws (runtime/render/mesh_library.h).
//
// A file becomes one mesh: every triangle primitive of the default scene's nodes, placed by the
// nodes' transforms, each vertex coloured by its material's base colour (times its COLOR_0). glTF
// is right-handed with +Y up and a model's front toward +Z; the game's world is left-handed with +X
// to the right, so x is mirrored and the triangles turned round. Positions stay in metres.
// Textures in a file are not read (materials colour the mesh). A material named for a lamp's role
// ("lamp_brake", ...: cb::Lamp) marks a lamp: its faces are the lamp as it is when off, and they
// come again in the material's emissive colour (else the role's usual one) as the lamp's lit faces
// (render::LampFaces), which the renderer shows while the role is lit.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "platform/core.h"
#include "platform/log.h"
#include "runtime/render/mesh_library.h"
#include "runtime/render/meshes.h"

namespace cb::content {

// The most vertices a model may bring; a larger one is refused rather than filling memory.
inline constexpr std::size_t kLargestModelVertices = 1'000'000;

// The mesh of a glTF file's bytes (`binary`: .glb), or nothing with the reason in `error`.
// `dir` is where a .gltf's outside buffers are looked for: only plain names in that folder.
[[nodiscard]] std::optional<render::MeshData> decode_gltf(std::span<const std::uint8_t> bytes, bool binary,
                                                          const std::string& dir, std::string& error);

// Loads the models a world's renderers name into a mesh library, each from
// `<models_dir>/<name>.glb` (else `.gltf`), once. A name without a file, a file that cannot be
// read as a model, or a name that is no plain file name is one warning, and the renderer draws
// its shape as the stand-in.
class ModelLoader {
public:
    ModelLoader(std::string models_dir, render::MeshLibrary& library, Log* log);

    // Every renderer's mesh name of the world, active objects or not (so a bus that is picked
    // later or a traffic car's template is ready before it shows).
    void load_named(const World& world);
    // One name; true when the library holds its mesh.
    bool load(const std::string& name);

private:
    std::string dir_;
    render::MeshLibrary& library_;
    Log* log_;
    std::set<std::string, std::less<>> tried_;
};

}  // namespace cb::content
