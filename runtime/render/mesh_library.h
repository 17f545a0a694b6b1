// Meshes by name, for MeshRenderer::mesh: what a model loader makes of an artist's files (a bus's
// body, a wheel, a bench), kept in the triangle lists the scene pass draws. A renderer whose name
// is not here draws its `shape` instead, as a visible stand-in.
//
// A named mesh is drawn in its object's local space scaled by the renderer's `size`, so a size of
// one shows it as it was modelled, in metres. Its vertex colours (the model's own materials, one
// mesh for many of them) multiply the renderer's material colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/render/meshes.h"

namespace cb::render {

class MeshLibrary {
public:
    struct Entry {
        MeshData data;
        float center[3]{};  // a sphere that holds every vertex, in the mesh's own space
        float radius = 0;
        std::uint64_t version = 0;  // changes whenever the name is given a new mesh
    };

    // Gives `name` the mesh (replacing any it had). A mesh with an index past its vertices or a
    // count of indices that is no whole number of triangles, or lamps' faces that do not follow one
    // another to the end of the indices, is refused (false) and the name keeps
    // what it had: a loader reports the file, the renderer shows the stand-in.
    bool add(std::string name, MeshData mesh);
    // The mesh of that name, or null.
    [[nodiscard]] const Entry* find(std::string_view name) const;
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
    std::uint64_t next_version_ = 0;
};

}  // namespace cb::render
