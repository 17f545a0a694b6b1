/*
 * Breaks simple solids into triangles and packs them into one .glb byte array. The shape methods
 * gather their triangles in parts_, keyed by lamp name and colour, so shapes of the same paint end
 * up in one part however far apart they were added. Winding is settled and x mirrored as each
 * triangle goes in, so parts_ already holds glTF coordinates. glb() then only reads parts_,
 * writing the vertex data to a binary buffer and describing it in JSON, and can be called again
 * after more shapes are added.
 */
#include "gltf_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <numbers>
#include <utility>

namespace citybus::assets {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec scale(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// The right-handed formula (x cross y gives z); the winding tests below depend on that sign.
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) {
    const float l = std::sqrt(dot(a, a));
    // A vector of no length becomes straight up rather than a division by zero.
    return l > 0 ? scale(a, 1 / l) : Vec{0, 1, 0};
}

// glTF's colours are linear.
double to_linear(float srgb) {
    const double c = srgb;
    // The sRGB curve: a short straight piece near black, then a power. 0.5 comes out as about
    // 0.214, while 0 and 1 stay as they are.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Copies bytes as memory holds them, so floats and indices come out in the little-endian order
// glTF wants on a little-endian machine.
void put(std::vector<std::uint8_t>& out, const void* data, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), b, b + n);
}
// Lowest byte first whatever the machine's own order, as the .glb header and chunk lengths need.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

void ModelWriter::vertex(Part& p, Vec at, Vec normal) {
    // Mirrored into glTF's space.
    p.positions.push_back({-at.x, at.y, at.z});
    // Positions and normals grow together, one each per vertex; glb() uses the count of positions
    // for both.
    p.normals.push_back({-normal.x, normal.y, normal.z});
}

void ModelWriter::triangle(Rgba colour, Vec a, Vec b, Vec c, Vec normal) {
    // An empty lamp name marks plain paint. The part is created when its colour is first used.
    triangle_into(parts_[{"", colour}], a, b, c, normal);
}

void ModelWriter::triangle_into(Part& p, Vec a, Vec b, Vec c, Vec normal) {
    // Taken before the corners are added, so it is the index of the first. Corners are not shared
    // between triangles, which lets neighbouring faces keep their own normals.
    const auto first = static_cast<std::uint32_t>(p.positions.size());
    const Vec n = unit(normal);
    // In the game's left-handed space a triangle faces along (b - a) x (c - a) taken
    // left-handedly, which is minus the right-handed cross product; the mirror into glTF turns
    // that round again, so a triangle whose right-handed cross product in game space points
    // against its normal is written as it is.
    const bool keep = dot(cross(sub(b, a), sub(c, a)), n) <= 0;
    // Example: (0,0,0), (1,0,0), (0,1,0) with normal +z has a cross product along +z, so b and c
    // change places. Mirrored, the corners are (0,0,0), (0,1,0), (-1,0,0), whose right-handed
    // cross product is +z again.
    vertex(p, a, n);
    vertex(p, keep ? b : c, n);
    vertex(p, keep ? c : b, n);
    for (std::uint32_t i = 0; i < 3; ++i) p.indices.push_back(first + i);
}

// Split along the diagonal from a to c, so the corners must run round the outline; crossed corners
// would make the halves overlap.
void ModelWriter::quad(Rgba colour, Vec a, Vec b, Vec c, Vec d, Vec normal) {
    triangle(colour, a, b, c, normal);
    triangle(colour, a, c, d, normal);
}

void ModelWriter::box(Rgba colour, Vec centre, Vec size) { tapered_box(colour, centre, size, 0, 0); }

void ModelWriter::tapered_box(Rgba colour, Vec centre, Vec size, float taper_x, float taper_z) {
    box_into({"", colour}, centre, size, taper_x, taper_z);
}

void ModelWriter::lamp(const std::string& role, Rgba off, Rgba lit, Vec centre, Vec size) {
    const Key key{"lamp_" + role, off};
    box_into(key, centre, size, 0, 0);
    // box_into has created the part by now. Lamps of the same role and off colour share it, so the
    // last `lit` given holds for all of them.
    parts_[key].lit = lit;
}

void ModelWriter::box_into(const Key& key, Vec centre, Vec size, float taper_x, float taper_z) {
    const Vec c = centre;
    const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
    // The taper comes off each side, so a width of 2.5 with a taper of 0.12 leaves a top of 2.26.
    // A negative taper makes the top wider than the bottom.
    const float ux = x - taper_x, uz = z - taper_z;
    auto at = [&](float px, float py, float pz) { return add(c, Vec{px, py, pz}); };
    const Vec b0 = at(-x, -y, -z), b1 = at(x, -y, -z), b2 = at(x, -y, z), b3 = at(-x, -y, z);
    const Vec t0 = at(-ux, y, -uz), t1 = at(ux, y, -uz), t2 = at(ux, y, uz), t3 = at(-ux, y, uz);
    auto face = [&](Vec a, Vec b, Vec cc, Vec d) {
        // The outward normal: from the box's centre through the face's middle, made square to it.
        Vec n = cross(sub(b, a), sub(d, a));
        const Vec mid = scale(add(add(a, b), add(cc, d)), 0.25f);
        // The cross product may point into the box, depending on which way the corners run, so the
        // faces below can be listed either way round.
        if (dot(n, sub(mid, c)) < 0) n = scale(n, -1);
        Part& p = parts_[key];
        triangle_into(p, a, b, cc, n);
        triangle_into(p, a, cc, d, n);
    };
    face(t0, t1, t2, t3);  // top
    face(b0, b1, b2, b3);  // bottom
    face(b3, b2, t2, t3);  // front (+z)
    face(b0, b1, t1, t0);  // back
    face(b1, b2, t2, t1);  // right (+x)
    face(b0, b3, t3, t0);  // left
}

// `c` is the middle of the width, so the cylinder reaches width / 2 to each side. Each flat side
// costs four triangles, two of tread and one in each cap: 8 sides make 32.
void ModelWriter::cylinder_x(Rgba colour, Vec c, float radius, float width, int sides) {
    const float h = width / 2;
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec r0{0, std::cos(a0), std::sin(a0)}, r1{0, std::cos(a1), std::sin(a1)};
        const Vec p0 = add(c, scale(r0, radius)), p1 = add(c, scale(r1, radius));
        const Vec l{-h, 0, 0}, rr{h, 0, 0};
        // The tread, shaded by the middle of each side.
        quad(colour, add(p0, l), add(p1, l), add(p1, rr), add(p0, rr), unit(add(r0, r1)));
        triangle(colour, add(c, rr), add(p0, rr), add(p1, rr), {1, 0, 0});
        triangle(colour, add(c, l), add(p0, l), add(p1, l), {-1, 0, 0});
    }
}

// Here `base` is the bottom end, not the middle. Only the top is capped, so each side costs three
// triangles and the underside stays open.
void ModelWriter::cylinder_y(Rgba colour, Vec base, float radius, float height, int sides) {
    const Vec top = add(base, {0, height, 0});
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec r0{std::cos(a0), 0, std::sin(a0)}, r1{std::cos(a1), 0, std::sin(a1)};
        const Vec p0 = add(base, scale(r0, radius)), p1 = add(base, scale(r1, radius));
        const Vec up{0, height, 0};
        quad(colour, p0, p1, add(p1, up), add(p0, up), unit(add(r0, r1)));
        triangle(colour, top, add(p0, up), add(p1, up), {0, 1, 0});
    }
}

void ModelWriter::cone_y(Rgba colour, Vec base, float radius, float height, int sides) {
    const Vec tip = add(base, {0, height, 0});
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec p0 = add(base, {radius * std::cos(a0), 0, radius * std::sin(a0)});
        const Vec p1 = add(base, {radius * std::cos(a1), 0, radius * std::sin(a1)});
        const float mid = (a0 + a1) / 2;
        // Square to the cone's slope: the slope runs (-radius, height) outward and up, and
        // (height, radius) is at right angles to it. A radius of 3 and a height of 4 give (0.8,
        // 0.6).
        const Vec n = unit({std::cos(mid) * height, radius, std::sin(mid) * height});
        triangle(colour, p0, p1, tip, n);
        triangle(colour, base, p0, p1, {0, -1, 0});
    }
}

void ModelWriter::ball(Rgba colour, Vec c, Vec r, int splits) {
    // An octahedron, each face split into four `splits` times, its corners pushed onto the ball.
    struct Tri {
        Vec a, b, cc;
    };
    std::vector<Tri> tris;
    const Vec px{1, 0, 0}, nx{-1, 0, 0}, py{0, 1, 0}, ny{0, -1, 0}, pz{0, 0, 1}, nz{0, 0, -1};
    // Two poles times four quarters of the equator give the eight faces. Their winding differs
    // between the halves and is put right when they are written.
    for (const Vec& y : {py, ny})
        for (auto [a, b] : {std::pair{px, pz}, std::pair{pz, nx}, std::pair{nx, nz}, std::pair{nz, px}})
            tris.push_back({a, b, y});
    for (int level = 0; level < splits; ++level) {
        std::vector<Tri> next;
        for (const Tri& t : tris) {
            // The middle of each edge, pushed out to length 1. Work stays on the unit ball until
            // the last loop, where the radii are applied.
            const Vec ab = unit(add(t.a, t.b)), bc = unit(add(t.b, t.cc)), ca = unit(add(t.cc, t.a));
            next.push_back({t.a, ab, ca});
            next.push_back({ab, t.b, bc});
            next.push_back({ca, bc, t.cc});
            next.push_back({ab, bc, ca});
        }
        tris = std::move(next);
    }
    Part& p = parts_[{"", colour}];
    for (const Tri& t : tris) {
        const auto first = static_cast<std::uint32_t>(p.positions.size());
        // The ball is centred on the origin here, so the sum of a face's corners points outward.
        // The winding test is triangle_into's, repeated because each corner needs its own normal.
        const Vec face = add(add(t.a, t.b), t.cc);
        const bool keep = dot(cross(sub(t.b, t.a), sub(t.cc, t.a)), face) <= 0;
        for (const Vec& v : {t.a, keep ? t.b : t.cc, keep ? t.cc : t.b}) {
            const Vec at = add(c, {v.x * r.x, v.y * r.y, v.z * r.z});
            // On a stretched ball the normal divides by the radii where the position multiplies by
            // them, so no radius may be zero. With radii (2, 1, 1), a point midway between x and y
            // gets a normal near (0.447, 0.894, 0), leaning to the flatter side.
            vertex(p, at, unit({v.x / r.x, v.y / r.y, v.z / r.z}));
        }
        for (std::uint32_t i = 0; i < 3; ++i) p.indices.push_back(first + i);
    }
}

std::size_t ModelWriter::triangles() const {
    std::size_t n = 0;
    for (const auto& [key, p] : parts_) n += p.indices.size() / 3;
    return n;
}

std::vector<std::uint8_t> ModelWriter::glb(const std::string& name) const {
    using nlohmann::json;
    std::vector<std::uint8_t> bin;
    json accessors = json::array(), views = json::array(), materials = json::array(), primitives = json::array();
    // Pads before noting the offset, so each view starts on a multiple of 4; byteLength leaves the
    // padding out. Returns the new view's index.
    auto view = [&](const void* data, std::size_t bytes, int target) {
        while (bin.size() % 4 != 0) bin.push_back(0);
        views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}, {"target", target}});
        put(bin, data, bytes);
        return views.size() - 1;
    };
    // The map's key order fixes the order of materials and primitives, plain paint before lamps,
    // whatever order the colours were first used in.
    for (const auto& [key, p] : parts_) {
        const auto& [lamp, colour] = key;
        // Starts inside out, so the first vertex sets both ends. glTF requires these bounds on
        // positions, and they are taken after the mirroring.
        std::array<float, 3> low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (const auto& v : p.positions)
            for (std::size_t k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], v[k]);
                high[k] = std::max(high[k], v[k]);
            }
        const std::size_t n = p.positions.size();
        // Three 4-byte floats a vertex: 24 vertices take 288 bytes.
        const auto pos_view = view(p.positions.data(), n * 12, 34962);
        accessors.push_back({{"bufferView", pos_view},
                             {"componentType", 5126},
                             {"count", n},
                             {"type", "VEC3"},
                             {"min", low},
                             {"max", high}});
        const auto normal_view = view(p.normals.data(), n * 12, 34962);
        accessors.push_back({{"bufferView", normal_view}, {"componentType", 5126}, {"count", n}, {"type", "VEC3"}});
        const auto index_view = view(p.indices.data(), p.indices.size() * 4, 34963);
        accessors.push_back(
            {{"bufferView", index_view}, {"componentType", 5125}, {"count", p.indices.size()}, {"type", "SCALAR"}});
        // Counted after this part's three accessors went in, so a - 3, a - 2 and a - 1 are its
        // positions, normals and indices: 0, 1, 2 for the first part, 3, 4, 5 for the second.
        const std::size_t a = accessors.size();
        char hex[16];
        // The name keeps the sRGB values: 0.07, 0.07, 0.08 becomes "colour_121214". Alpha is left
        // out, so two materials can share a name yet stay separate.
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", static_cast<int>(std::lround(colour.r * 255)),
                      static_cast<int>(std::lround(colour.g * 255)), static_cast<int>(std::lround(colour.b * 255)));
        json material = {
            {"name", lamp.empty() ? std::string("colour_") + hex : lamp},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", {to_linear(colour.r), to_linear(colour.g), to_linear(colour.b), colour.a}},
              {"metallicFactor", 0.0},
              {"roughnessFactor", 0.8}}}};
        // glTF's default mode is opaque and ignores alpha.
        if (colour.a < 1) material["alphaMode"] = "BLEND";
        if (!lamp.empty()) material["emissiveFactor"] = {to_linear(p.lit.r), to_linear(p.lit.g), to_linear(p.lit.b)};
        materials.push_back(material);
        primitives.push_back({{"attributes", {{"POSITION", a - 3}, {"NORMAL", a - 2}}},
                              {"indices", a - 1},
                              {"material", materials.size() - 1}});
    }
    while (bin.size() % 4 != 0) bin.push_back(0);
    // One node holds the one mesh. The buffer's length is read after the final padding, so it
    // agrees with the binary chunk's length below.
    const json doc = {{"asset", {{"version", "2.0"}, {"generator", "citybus assets/generate/make_models"}}},
                      {"scene", 0},
                      {"scenes", {{{"nodes", {0}}}}},
                      {"nodes", {{{"name", name}, {"mesh", 0}}}},
                      {"meshes", {{{"name", name}, {"primitives", primitives}}}},
                      {"materials", materials},
                      {"accessors", accessors},
                      {"bufferViews", views},
                      {"buffers", {{{"byteLength", bin.size()}}}}};
    // Chunks must end on a multiple of 4; blanks after the JSON do not change its meaning.
    std::string text = doc.dump();
    while (text.size() % 4 != 0) text.push_back(' ');
    std::vector<std::uint8_t> out;
    put32(out, 0x46546C67);  // "glTF"
    put32(out, 2);
    // The whole file: a 12-byte header, then two chunks with 8 bytes before each. 1000 bytes of
    // JSON and 288 of data make 1316. The lengths are 32-bit fields, which bounds a model's size.
    put32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
    put32(out, static_cast<std::uint32_t>(text.size()));
    put32(out, 0x4E4F534A);  // "JSON"
    put(out, text.data(), text.size());
    put32(out, static_cast<std::uint32_t>(bin.size()));
    put32(out, 0x004E4942);  // "BIN"
    put(out, bin.data(), bin.size());
    return out;
}

}  // namespace citybus::assets
