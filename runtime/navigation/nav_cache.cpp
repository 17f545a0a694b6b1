// The on-disk navigation mesh cache. An entry is:
//   magic (8 bytes) | key size (u64) | key | polygon count (i32) | cell size (f32) |
//   tile size (u64) | tile | FNV-1a 64 of everything before it (u64)
// in this machine's byte order: a cache is never carried between machines.
#include "runtime/navigation/nav_cache.h"

#include <DetourNavMesh.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace cb::nav {

namespace {

constexpr std::array<char, 8> kMagic{'C', 'B', 'N', 'A', 'V', 'M', '0', '1'};
constexpr std::size_t kMaxEntryBytes = std::size_t{256} << 20;  // far beyond any city's mesh

using Bytes = std::vector<unsigned char>;

// Appends the value's memory as it is. Callers pass single numbers, because padding inside a
// struct could differ between equal values and change the key or the checksum.
template <class T>
void put(Bytes& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Needs `at` to be no greater than the size, or the subtraction wraps around. When too few bytes
// are left it returns false and changes neither `at` nor the value.
template <class T>
bool take(const Bytes& in, std::size_t& at, T& value) {
    if (in.size() - at < sizeof(T)) return false;
    std::memcpy(&value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

// Gives both the entry's file name and its checksum, so a change here leaves existing entries
// unfound. The multiplication is meant to wrap at 64 bits.
std::uint64_t fnv1a(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Everything a bake reads, as bytes.
Bytes key_of(const BuildInput& input, const BuildSettings& s) {
    // load() and store() both build the key here. A new setting that affects the bake must be
    // added, or a mesh baked with its old value would still match.
    Bytes key;
    put(key, static_cast<std::int32_t>(DT_NAVMESH_VERSION));
    put(key, s.cell_size);
    put(key, s.cell_height);
    put(key, s.agent_height);
    put(key, s.agent_radius);
    put(key, s.max_climb);
    put(key, s.max_slope);
    put(key, static_cast<std::int32_t>(s.max_cells_per_side));
    for (const auto* boxes : {&input.walkable, &input.blockers}) {
        // The count marks where each list ends. Without it, one box in each list and the same two
        // boxes both in the first would give the same bytes.
        put(key, static_cast<std::uint64_t>(boxes->size()));
        for (const WorldBox& b : *boxes)
            for (const Vec3& c : b.corners) {
                put(key, c.x);
                put(key, c.y);
                put(key, c.z);
            }
    }
    return key;
}

}  // namespace

std::filesystem::path NavCache::entry_path(const BuildInput& input, const BuildSettings& settings) const {
    const Bytes key = key_of(input, settings);
    // The name takes 8 + 16 + 4 characters and a terminator, 29 in all, so it fits.
    char name[32];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin",
                  static_cast<unsigned long long>(fnv1a(key.data(), key.size())));
    return dir_ / name;
}

// Nothing read from the file is used as a length before it has been compared with the bytes that
// remain, and the tile reaches Detour only after the key and the checksum match.
std::unique_ptr<NavMesh> NavCache::load(const BuildInput& input, const BuildSettings& settings,
                                        std::string& problem) const {
    problem.clear();
    if (!enabled()) return nullptr;
    const std::filesystem::path path = entry_path(input, settings);
    std::error_code ec;
    const auto file_size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;  // no entry yet
    const std::string name = path.filename().string();
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (file_size > kMaxEntryBytes) {
        problem = name + " is too large to be a navigation mesh";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    Bytes data(static_cast<std::size_t>(file_size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        problem = name + " could not be read";
        return nullptr;
    }
    std::size_t at = 0;
    std::array<char, 8> magic{};
    std::uint64_t key_size = 0;
    // Comparing with the bytes left avoids the overflow that at + key_size could cause. In a
    // 100-byte file 84 bytes follow the magic and the size, so a key size of 85 is refused.
    if (!take(data, at, magic) || magic != kMagic || !take(data, at, key_size) || key_size > data.size() - at) {
        problem = name + " is not a navigation mesh entry";
        return nullptr;
    }
    const Bytes key = key_of(input, settings);
    // The sizes are compared first, which keeps memcmp inside the data.
    if (key_size != key.size() || std::memcmp(data.data() + at, key.data(), key.size()) != 0)
        return nullptr;  // another input's entry under the same name: baked afresh and replaced
    at += key.size();
    std::int32_t polygons = 0;
    float cell_size = 0;
    std::uint64_t tile_size = 0;
    std::uint64_t sum = 0;
    // The tile must leave exactly the 8 bytes of the checksum: with 1000 bytes left, only a tile
    // size of 992 passes. Extra bytes at the end are refused too.
    if (!take(data, at, polygons) || !take(data, at, cell_size) || !take(data, at, tile_size) ||
        tile_size > data.size() - at || data.size() - at - tile_size != sizeof sum) {
        problem = name + " is cut short";
        return nullptr;
    }
    const std::size_t tile_at = at;
    at += tile_size;
    take(data, at, sum);
    if (sum != fnv1a(data.data(), tile_at + tile_size)) {
        problem = name + " is damaged (its checksum does not match)";
        return nullptr;
    }
    const Bytes tile(data.begin() + static_cast<std::ptrdiff_t>(tile_at),
                     data.begin() + static_cast<std::ptrdiff_t>(tile_at + tile_size));
    std::string error;
    auto mesh = NavMesh::from_tile(tile, polygons, cell_size, error);
    if (!mesh) problem = name + ": " + error;
    return mesh;
}

bool NavCache::store(const BuildInput& input, const BuildSettings& settings, const NavMesh& mesh,
                     std::string& problem) const {
    problem.clear();
    if (!enabled()) return true;
    const Bytes key = key_of(input, settings);
    Bytes data;
    data.insert(data.end(), kMagic.begin(), kMagic.end());
    put(data, static_cast<std::uint64_t>(key.size()));
    data.insert(data.end(), key.begin(), key.end());
    put(data, static_cast<std::int32_t>(mesh.polygon_count()));
    put(data, mesh.cell_size());
    put(data, static_cast<std::uint64_t>(mesh.tile_data().size()));
    data.insert(data.end(), mesh.tile_data().begin(), mesh.tile_data().end());
    // The sum is computed before put() appends it, so it covers everything but itself, as load()
    // expects.
    put(data, fnv1a(data.data(), data.size()));

    std::error_code ec;
    // An error here is not reported on its own; if the directory is missing, opening the file
    // fails and is caught below.
    std::filesystem::create_directories(dir_, ec);
    const std::filesystem::path path = entry_path(input, settings);
    // The temporary file sits beside the entry, so the rename stays within one directory and a
    // reader never meets a half-written entry under the final name.
    std::filesystem::path aside = path;
    aside += ".tmp";
    {
        // The inner block closes the file before the rename, which some platforms refuse while it
        // is open.
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing first brings out errors in buffered bytes, so the one test below covers
        // opening, writing and flushing.
        out.flush();
        if (!out) {
            std::filesystem::remove(aside, ec);
            problem = "the navigation mesh could not be written to " + dir_.string();
            return false;
        }
    }
    std::filesystem::rename(aside, path, ec);
    if (ec) {
        std::filesystem::remove(aside, ec);
        problem = "the navigation mesh could not be kept in " + dir_.string();
        return false;
    }
    return true;
}

}  // namespace cb::nav
