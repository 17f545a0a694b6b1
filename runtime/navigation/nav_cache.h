// Baked navigation meshes kept on disk, so that a scene whose walkable surfaces have not changed
// loads its mesh instead of baking it again.
//
// An entry is keyed on everything a bake reads: every surface box's corners, the build settings
// and Detour's data version. The whole key is stored in the entry and compared, so a changed
// surface, a changed setting or a newer Detour always bakes afresh; the entry's checksum keeps a
// damaged file from reaching Detour. A loaded mesh is the baked one byte for byte.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/navigation/nav_mesh.h"

namespace cb::nav {

class NavCache {
public:
    // Entries live in `dir` (made when the first entry is written); an empty path keeps nothing.
    explicit NavCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // The cached mesh for this input, or null when there is none. A damaged entry is null with
    // the reason in `problem` (a missing or stale entry leaves it empty).
    [[nodiscard]] std::unique_ptr<NavMesh> load(const BuildInput& input, const BuildSettings& settings,
                                                std::string& problem) const;
    // Keeps `mesh`, baked from this input, replacing the file at once (written aside, then renamed).
    // False with the reason in `problem` when it cannot be written.
    bool store(const BuildInput& input, const BuildSettings& settings, const NavMesh& mesh, std::string& problem) const;

    [[nodiscard]] bool enabled() const { return !dir_.empty(); }
    // The file an input's entry lives in.
    [[nodiscard]] std::filesystem::path entry_path(const BuildInput& input, const BuildSettings& settings) const;

private:
    std::filesystem::path dir_;
};

}  // namespace cb::nav
