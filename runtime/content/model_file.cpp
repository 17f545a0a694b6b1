/*
 * Turns glTF files into single meshes and puts them into the renderer's mesh library by name.
 * ModelLoader finds the file and reads its bytes, decode_gltf() has tinygltf parse them, and a
 * Builder walks the scene's nodes, flattening every triangle primitive into one vertex and index
 * list. Builder gets its numbers through Reader, which checks each accessor against its buffer
 * before any element is touched. A failure anywhere stops the model: a false result travels up the
 * calls, and ModelLoader logs one warning for that name.
 */
#include "runtime/content/model_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <vector>

#include "platform/render.h"

namespace cb::content {

namespace {

constexpr int kDeepestNode = 64;  // deeper than any model's hierarchy; a cycle stops here

// The exact sRGB curve: glTF's colours are linear, the mesh's vertex colours sRGB.
float to_srgb(double linear) {
    // Clamped first, so a colour factor above 1 cannot leave the 0 to 1 range. Linear 0.5 comes
    // out as about 0.735.
    const double c = std::clamp(linear, 0.0, 1.0);
    return static_cast<float>(c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055);
}

// Gives checked access to the model's accessors. It keeps references to the model and to the
// caller's error text, so both must outlive it.
class Reader {
public:
    Reader(const tinygltf::Model& model, std::string& error) : model_(model), error_(error) {}

    // The accessor's values as floats, `width` to an element (a narrower element is padded with
    // `pad`); floats, or normalised unsigned bytes and shorts.
    bool floats(int index, int width, float pad, std::vector<float>& out) {
        // An empty span means that span() has already written the reason, so the method just
        // passes the failure on.
        const Span s = span(index);
        if (!s.data) return false;
        const tinygltf::Accessor& a = *s.accessor;
        const int have = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        // Scalars and vectors have one to four components; the larger matrix types, with 9 or 16,
        // are turned away here.
        if (have < 1 || have > 4) return fail("an attribute of an unexpected type");
        // Filled with the padding first, so only components present in the file are overwritten.
        // An RGB colour read with width 4 and pad 1 thus gets alpha 1; components beyond the width
        // are ignored.
        out.assign(a.count * static_cast<std::size_t>(width), pad);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* e = s.data + i * s.stride;
            for (int k = 0; k < std::min(have, width); ++k) {
                float v = 0;
                switch (a.componentType) {
                    case TINYGLTF_COMPONENT_TYPE_FLOAT:
                        // Copied bytewise because nothing here guarantees that the element's
                        // address is aligned for a float.
                        std::memcpy(&v, e + 4 * static_cast<std::size_t>(k), 4);
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                        // Dividing by the type's largest value maps the integer range onto 0 to 1:
                        // a byte of 51 becomes 0.2 and 255 becomes 1.
                        v = static_cast<float>(e[k]) / 255.0f;
                        break;
                    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                        std::uint16_t u = 0;
                        std::memcpy(&u, e + 2 * static_cast<std::size_t>(k), 2);
                        v = static_cast<float>(u) / 65535.0f;
                        break;
                    }
                    default:
                        return fail("an attribute of an unexpected component type");
                }
                // Infinities and NaN are stopped here, before they can spread through the node
                // matrices into positions.
                if (!std::isfinite(v)) return fail("a value that is not a number");
                out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)] = v;
            }
        }
        return true;
    }

    // Widens every index to 32 bits. Whether an index points at an existing vertex is not known
    // here; primitive() tests that once it has the vertex count.
    bool indices(int index, std::vector<std::uint32_t>& out) {
        const Span s = span(index);
        if (!s.data) return false;
        const tinygltf::Accessor& a = *s.accessor;
        if (a.type != TINYGLTF_TYPE_SCALAR) return fail("indices that are not scalars");
        out.resize(a.count);
        for (std::size_t i = 0; i < a.count; ++i) {
            const std::uint8_t* e = s.data + i * s.stride;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[i] = e[0];
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t u = 0;
                    std::memcpy(&u, e, 2);
                    out[i] = u;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&out[i], e, 4);
                    break;
                default:
                    return fail("indices of an unexpected component type");
            }
        }
        return true;
    }

    // Lets primitive() compare lengths before reading. A bad index counts as 0, which never equals
    // the length of a position list, since span() refuses empty accessors.
    [[nodiscard]] std::size_t count(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < model_.accessors.size()
                   ? model_.accessors[static_cast<std::size_t>(index)].count
                   : 0;
    }

    // Returns false so that a caller can record the reason and leave in one statement. A later
    // call replaces the earlier text, so callers leave at the first failure.
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

private:
    // A view into the model's own buffer, not a copy. Null data marks failure.
    struct Span {
        const tinygltf::Accessor* accessor = nullptr;
        const std::uint8_t* data = nullptr;
        std::size_t stride = 0;
    };

    // Where an accessor's elements lie, every one of them checked to be inside its buffer.
    Span span(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= model_.accessors.size()) {
            fail("an accessor that does not exist");
            return {};
        }
        const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(index)];
        if (a.sparse.isSparse) {
            fail("a sparse accessor");
            return {};
        }
        if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model_.bufferViews.size()) {
            fail("an accessor without its buffer view");
            return {};
        }
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model_.buffers.size()) {
            fail("a buffer view without its buffer");
            return {};
        }
        const std::vector<unsigned char>& buffer = model_.buffers[static_cast<std::size_t>(view.buffer)].data;
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        // When the view gives no stride, tinygltf answers with the packed element size; a negative
        // answer means that the layout is invalid.
        const int stride = a.ByteStride(view);
        if (size <= 0 || components <= 0 || stride <= 0) {
            fail("an accessor of an unknown type");
            return {};
        }
        const auto element = static_cast<std::size_t>(size) * static_cast<std::size_t>(components);
        // Refusing a count of 0 also keeps count - 1 below from wrapping round. The ceiling allows
        // three indices for each permitted vertex; primitive() applies the tighter vertex limit
        // itself.
        if (a.count == 0 || a.count > kLargestModelVertices * 3) {
            fail("an accessor of no or too many elements");
            return {};
        }
        // One past the last byte used, counted from the start of the view. The final element needs
        // only its own size, not a full stride: offset 12, stride 24, 10 elements of 12 bytes give
        // 12 + 216 + 12 = 240.
        const std::size_t last = a.byteOffset + static_cast<std::size_t>(stride) * (a.count - 1) + element;
        // The view's length is compared with what is left after its offset, because adding the two
        // numbers from the file could overflow.
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset ||
            last > view.byteLength) {
            fail("an accessor that reaches past its buffer");
            return {};
        }
        return {&a, buffer.data() + view.byteOffset + a.byteOffset, static_cast<std::size_t>(stride)};
    }

    const tinygltf::Model& model_;
    std::string& error_;
};

// The node's transform relative to its parent. A full matrix takes precedence; otherwise the parts
// are combined so that a point is scaled first, then rotated, then moved, and a part the file
// leaves out changes nothing.
glm::mat4 node_matrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        // Both glTF and glm store matrices column by column, so the sixteen values go across in
        // order.
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    glm::mat4 m(1);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                        static_cast<float>(n.translation[2])));
    // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, hence
    // element 3 leads.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3)
        m = glm::scale(m, glm::vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                                    static_cast<float>(n.scale[2])));
    return m;
}

// The lamp a material is named for ("lamp_<role>"), if any.
std::optional<Lamp> lamp_role(std::string_view material) {
    static constexpr std::array<std::pair<std::string_view, Lamp>, kLampRoles> kRoles{{
        {"lamp_head", Lamp::head},
        {"lamp_brake", Lamp::brake},
        {"lamp_reverse", Lamp::reverse},
        {"lamp_indicator_left", Lamp::indicator_left},
        {"lamp_indicator_right", Lamp::indicator_right},
    }};
    // The whole name must match: a material called "lamp_head_2" is an ordinary one.
    for (const auto& [name, role] : kRoles)
        if (material == name) return role;
    return std::nullopt;
}

// What a lamp shines in when its material gives no emissive colour (linear).
glm::dvec3 default_lamp_colour(Lamp role) {
    switch (role) {
        case Lamp::head:
        case Lamp::reverse:
            return {1.0, 0.95, 0.8};
        case Lamp::brake:
            return {1.0, 0.02, 0.01};
        case Lamp::indicator_left:
        case Lamp::indicator_right:
            return {1.0, 0.35, 0.0};
    }
    return {1, 1, 1};
}

// Gathers one mesh from many nodes. Call node() for each root, then take() once; after a false
// result the partly filled mesh must be dropped.
class Builder {
public:
    Builder(const tinygltf::Model& model, std::string& error) : model_(model), read_(model, error) {}

    bool node(int index, const glm::mat4& parent, int depth) {
        // Roots enter at depth 0, so depth 64 is still accepted and 65 fails the whole model.
        // Without the limit a node listed among its own descendants would recurse until the stack
        // ran out.
        if (depth > kDeepestNode) return read_.fail("a node hierarchy deeper than " + std::to_string(kDeepestNode));
        if (index < 0 || static_cast<std::size_t>(index) >= model_.nodes.size())
            return read_.fail("a node that does not exist");
        const tinygltf::Node& n = model_.nodes[static_cast<std::size_t>(index)];
        // The parent's matrix goes on the left, so that the node's own transform applies first. A
        // mesh used by several nodes is written out again for each, with that node's matrix.
        const glm::mat4 m = parent * node_matrix(n);
        if (n.mesh >= 0) {
            if (static_cast<std::size_t>(n.mesh) >= model_.meshes.size())
                return read_.fail("a mesh that does not exist");
            for (const tinygltf::Primitive& p : model_.meshes[static_cast<std::size_t>(n.mesh)].primitives)
                if (!primitive(p, m)) return false;
        }
        for (int child : n.children)
            if (!node(child, m, depth + 1)) return false;
        return true;
    }

    // The mesh, its lamps' lit faces after its own triangles.
    render::MeshData take() {
        // Each lamp's faces become one unbroken index range, recorded as its start and length.
        // With 300 indices of the mesh's own, 12 for the first lamp and 6 for the next, the ranges
        // start at 300 and 312. This relies on the Lamp values running from 0 to kLampRoles - 1.
        for (int k = 0; k < kLampRoles; ++k) {
            std::vector<std::uint32_t>& faces = lit_[static_cast<std::size_t>(k)];
            if (faces.empty()) continue;
            // The start is the index count before the insertion, so the range must be recorded
            // first.
            out_.lamps.push_back({static_cast<Lamp>(k), static_cast<std::uint32_t>(out_.indices.size()),
                                  static_cast<std::uint32_t>(faces.size())});
            out_.indices.insert(out_.indices.end(), faces.begin(), faces.end());
        }
        return std::move(out_);
    }

private:
    // A lamp's faces again, in its lit colour, kept aside until the mesh's own triangles are all in.
    bool add_lit_faces(Lamp role, glm::dvec3 lit, std::size_t first_vertex, std::size_t first_index) {
        // Covers the vertices added since first_vertex, which are exactly those of the primitive
        // just written. They are duplicated because colour is stored per vertex, so the lit faces
        // cannot share the unlit ones.
        const std::size_t count = out_.vertices.size() - first_vertex;
        if (out_.vertices.size() + count > kLargestModelVertices)
            return read_.fail("more than " + std::to_string(kLargestModelVertices) + " vertices");
        const std::size_t copy = out_.vertices.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Taken by value, since push_back may move the vector's storage while a reference into
            // it is still held. Position, normal and texture coordinates stay those of the unlit
            // vertex.
            render::Vertex v = out_.vertices[first_vertex + i];
            for (std::size_t k = 0; k < 3; ++k) v.color[k] = to_srgb(lit[static_cast<glm::length_t>(k)]);
            v.color[3] = 1;
            out_.vertices.push_back(v);
        }
        std::vector<std::uint32_t>& faces = lit_[static_cast<std::size_t>(role)];
        // Moves each index from the original block to the copy. With the originals starting at 100
        // and the copy at 124, index 105 becomes 129. The winding has already been turned, so the
        // order is kept.
        for (std::size_t i = first_index; i < out_.indices.size(); ++i)
            faces.push_back(static_cast<std::uint32_t>(out_.indices[i] - first_vertex + copy));
        return true;
    }

    // Appends one primitive, transformed by m, to the mesh. All inputs are read and checked before
    // the first vertex is written, and lamp faces are added last because they copy the finished
    // ones.
    bool primitive(const tinygltf::Primitive& p, const glm::mat4& m) {
        if (p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines are not drawn
        const auto at = [&](const char* name) {
            const auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        const int position = at("POSITION");
        if (position < 0) return read_.fail("a primitive without positions");
        std::vector<float> pos, nor, uv, col;
        if (!read_.floats(position, 3, 0, pos)) return false;
        const std::size_t n = pos.size() / 3;
        // Tested for the file's own vertices here; the flat and lamp branches can add more and
        // test again.
        if (out_.vertices.size() + n > kLargestModelVertices)
            return read_.fail("more than " + std::to_string(kLargestModelVertices) + " vertices");
        // Optional attributes must be as long as the position list, because vertex() reads all of
        // them with the same index i.
        const bool has_normals = at("NORMAL") >= 0;
        if (has_normals && (read_.count(at("NORMAL")) != n || !read_.floats(at("NORMAL"), 3, 0, nor))) return false;
        if (at("TEXCOORD_0") >= 0 && (read_.count(at("TEXCOORD_0")) != n || !read_.floats(at("TEXCOORD_0"), 2, 0, uv)))
            return false;
        if (at("COLOR_0") >= 0 && (read_.count(at("COLOR_0")) != n || !read_.floats(at("COLOR_0"), 4, 1, col)))
            return false;
        std::vector<std::uint32_t> idx;
        if (p.indices >= 0) {
            if (!read_.indices(p.indices, idx)) return false;
        } else {
            // A primitive without indices uses its vertices in order, so 0, 1, 2, ... is made up
            // and both forms share the code below.
            idx.resize(n);
            for (std::size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
        }
        if (idx.size() % 3 != 0) return read_.fail("a triangle list that is no whole number of triangles");
        // Must come before any vertex is built: the flat branch uses these indices directly to
        // read positions.
        for (std::uint32_t i : idx)
            if (i >= n) return read_.fail("an index past the primitive's vertices");

        // White, which leaves vertex colours unchanged when there is no material.
        double base[4] = {1, 1, 1, 1};
        std::optional<Lamp> lamp;
        glm::dvec3 lit(0);
        if (p.material >= 0) {
            if (static_cast<std::size_t>(p.material) >= model_.materials.size())
                return read_.fail("a material that does not exist");
            const tinygltf::Material& material = model_.materials[static_cast<std::size_t>(p.material)];
            const auto& factor = material.pbrMetallicRoughness.baseColorFactor;
            for (std::size_t k = 0; k < 4 && k < factor.size(); ++k) base[k] = factor[k];
            lamp = lamp_role(material.name);
            for (std::size_t k = 0; k < 3 && k < material.emissiveFactor.size(); ++k)
                lit[static_cast<glm::length_t>(k)] = std::clamp(material.emissiveFactor[k], 0.0, 1.0);
            // Black is what a material without an emissive colour yields, and a lamp lit in black
            // would look switched off, so the role's own colour stands in.
            if (lamp && lit == glm::dvec3(0)) lit = default_lamp_colour(*lamp);
        }
        // Marks where this primitive begins in both lists, so that add_lit_faces() can find its
        // vertices and faces again.
        const std::size_t first_vertex = out_.vertices.size(), first_index = out_.indices.size();
        // The inverse transpose keeps normals at right angles to their surface when a node is
        // scaled unevenly; the plain matrix would tilt them.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(m)));
        // Builds one finished vertex from element i. The face normal matters only when the file
        // has no normals, and must be given before mirroring, since x is negated here for either
        // kind.
        auto vertex = [&](std::size_t i, glm::vec3 face_normal) {
            render::Vertex v{};
            const glm::vec3 w(m * glm::vec4(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1));
            glm::vec3 nn = face_normal;
            if (has_normals) {
                nn = normal_matrix * glm::vec3(nor[3 * i], nor[3 * i + 1], nor[3 * i + 2]);
                const float len = glm::length(nn);
                // A normal of no length cannot be normalised, so it points up instead of becoming
                // NaN.
                nn = len > 0 ? nn / len : glm::vec3(0, 1, 0);
            }
            // Mirrored into the game's left-handed space.
            v.position[0] = -w.x;
            v.position[1] = w.y;
            v.position[2] = w.z;
            v.normal[0] = -nn.x;
            v.normal[1] = nn.y;
            v.normal[2] = nn.z;
            if (!uv.empty()) {
                v.uv[0] = uv[2 * i];
                v.uv[1] = uv[2 * i + 1];
            }
            for (std::size_t k = 0; k < 4; ++k) {
                // Material and vertex colour are multiplied while still linear and converted
                // afterwards: 0.5 times 0.5 is 0.25, stored as about 0.537. Alpha is not a colour
                // and skips the curve.
                const double c = base[k] * (col.empty() ? 1.0 : col[4 * i + k]);
                v.color[k] = k < 3 ? to_srgb(c) : static_cast<float>(std::clamp(c, 0.0, 1.0));
            }
            return v;
        };
        if (has_normals) {
            // The file's indices count from the primitive's own first vertex. With 100 vertices
            // already in the mesh, index 5 must become 105.
            const auto first = static_cast<std::uint32_t>(out_.vertices.size());
            for (std::size_t i = 0; i < n; ++i) out_.vertices.push_back(vertex(i, {}));
            // The mirror turns every triangle's winding round.
            for (std::size_t t = 0; t < idx.size(); t += 3)
                for (std::size_t k : {0, 2, 1}) out_.indices.push_back(first + idx[t + k]);
            return !lamp || add_lit_faces(*lamp, lit, first_vertex, first_index);
        }
        // Without normals every triangle is flat: its corners are its own.
        if (out_.vertices.size() + idx.size() > kLargestModelVertices)
            return read_.fail("more than " + std::to_string(kLargestModelVertices) + " vertices");
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            auto corner = [&](std::size_t k) {
                const std::size_t i = idx[t + k];
                return glm::vec3(m * glm::vec4(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1));
            };
            // Taken from the transformed corners in the file's order, before mirroring, to match
            // what vertex() expects. A triangle without area has no direction and gets an upward
            // normal.
            glm::vec3 fn = glm::cross(corner(1) - corner(0), corner(2) - corner(0));
            const float len = glm::length(fn);
            fn = len > 0 ? fn / len : glm::vec3(0, 1, 0);
            for (std::size_t k : {0, 2, 1}) {
                // The index is pushed before its vertex, while the vertex count still equals the
                // position the new vertex will take.
                out_.indices.push_back(static_cast<std::uint32_t>(out_.vertices.size()));
                out_.vertices.push_back(vertex(idx[t + k], fn));
            }
        }
        return !lamp || add_lit_faces(*lamp, lit, first_vertex, first_index);
    }

    const tinygltf::Model& model_;
    Reader read_;
    render::MeshData out_;
    std::array<std::vector<std::uint32_t>, kLampRoles> lit_;  // each lamp's lit faces, by role
};

// A plain file name: letters, digits, '_', '-' and '.', not starting with a dot.
bool plain_name(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    // The cast matters: isalnum is undefined for a negative char, which bytes of non-ASCII names
    // can be.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Outside buffers of a .gltf come only from plain names in its own folder.
bool read_beside(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    // The folder string set as user_data in decode_gltf().
    const auto& dir = *static_cast<const std::string*>(user);
    const std::string name = std::filesystem::path(path).filename().string();
    // The path's parent must equal the model's folder exactly, so both "sub/a.bin" and "../a.bin"
    // fail. An empty folder, as for a model decoded without one, permits no outside buffers.
    if (dir.empty() || !plain_name(name) || std::filesystem::path(path).parent_path() != std::filesystem::path(dir)) {
        if (err) *err = "a buffer outside the model's folder: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (err) *err = "cannot read " + path;
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Applies the same folder test as read_beside(), so a file elsewhere is reported as missing while
// tinygltf searches for it.
bool file_exists(const std::string& path, void* user) {
    const auto& dir = *static_cast<const std::string*>(user);
    std::error_code ec;
    return !dir.empty() && std::filesystem::path(path).parent_path() == std::filesystem::path(dir) &&
           std::filesystem::is_regular_file(path, ec);
}

// Returned unchanged, so the path that is checked is the one that is opened.
std::string expand(const std::string& path, void*) { return path; }

// Reporting success lets a file with embedded pictures load even though they are ignored.
bool no_images(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // materials colour the mesh; a file's pictures are not read
}

}  // namespace

std::optional<render::MeshData> decode_gltf(std::span<const std::uint8_t> bytes, bool binary, const std::string& dir,
                                            std::string& error) {
    // Keeps the length well within the unsigned parameter that tinygltf takes below.
    if (bytes.size() > 0x7fffffffu) {
        error = "the file is too large";
        return std::nullopt;
    }
    tinygltf::TinyGLTF gltf;
    gltf.SetImageLoader(no_images, nullptr);
    // The callbacks receive a pointer to this copy, so it has to live until loading has ended.
    std::string folder = dir;
    tinygltf::FsCallbacks fs{};
    fs.FileExists = file_exists;
    fs.ExpandFilePath = expand;
    fs.ReadWholeFile = read_beside;
    fs.WriteWholeFile = nullptr;
    fs.user_data = &folder;
    gltf.SetFsCallbacks(fs);
    tinygltf::Model model;
    std::string err, warn;
    const auto length = static_cast<unsigned>(bytes.size());
    const bool ok = binary ? gltf.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), length, dir)
                           : gltf.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                      length, dir);
    if (!ok) {
        // tinygltf may end its messages with line breaks, which are trimmed so that the text fits
        // into a one-line warning.
        error = err.empty() ? "not a glTF 2.0 file" : err;
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        return std::nullopt;
    }
    Builder build(model, error);
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // A negative default scene means that the file names none, and the first one is used. A
        // file with no scenes has no roots and ends at the "no triangles" error.
        const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (static_cast<std::size_t>(scene) >= model.scenes.size()) {
            error = "a default scene that does not exist";
            return std::nullopt;
        }
        roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
    }
    for (int root : roots)
        if (!build.node(root, glm::mat4(1), 0)) return std::nullopt;
    render::MeshData mesh = build.take();
    // Also reached by files that hold only points or lines, which primitive() passes over without
    // an error.
    if (mesh.indices.empty()) {
        error = "no triangles";
        return std::nullopt;
    }
    return mesh;
}

ModelLoader::ModelLoader(std::string models_dir, render::MeshLibrary& library, Log* log)
    : dir_(std::move(models_dir)), library_(library), log_(log) {}

// Loads the mesh of every renderer in the world. Results are ignored because load() does its own
// logging, and a name shared by many objects costs only a lookup after the first.
void ModelLoader::load_named(const World& world) {
    for (const Object* o : world.objects())
        for (const auto& c : o->components())
            if (const auto* r = component_cast<MeshRenderer>(c.get()); r && !r->mesh.empty()) (void)load(r->mesh);
}

bool ModelLoader::load(const std::string& name) {
    // Asked first, so a mesh that is in the library under this name is used and no file is looked
    // for.
    if (library_.find(name)) return true;
    if (tried_.contains(name)) return false;
    // Noted before the attempt, so every way of failing below counts: the name is warned about
    // once and not tried again by this loader, even if a file turns up later.
    tried_.insert(name);
    auto warn = [&](const std::string& why) {
        if (log_) log_->warning("model \"" + name + "\": " + why + "; its stand-in shape is drawn");
    };
    // Dots are refused besides, because the extension is added here: "bus" is a valid name,
    // "bus.glb" is not.
    if (!plain_name(name) || name.find('.') != std::string::npos) {
        warn("not a plain file name");
        return false;
    }
    if (dir_.empty()) {
        warn("no models folder");
        return false;
    }
    std::error_code ec;
    bool binary = true;
    // The binary form wins when both files exist.
    std::string path = dir_ + "/" + name + ".glb";
    if (!std::filesystem::is_regular_file(path, ec)) {
        binary = false;
        path = dir_ + "/" + name + ".gltf";
        if (!std::filesystem::is_regular_file(path, ec)) {
            warn("no file " + dir_ + "/" + name + ".glb or .gltf");
            return false;
        }
    }
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened after all, this is empty and decode_gltf() reports the failure.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    std::optional<render::MeshData> mesh = decode_gltf(bytes, binary, dir_, error);
    if (!mesh) {
        warn(path + ": " + error);
        return false;
    }
    if (!library_.add(name, std::move(*mesh))) {
        warn(path + ": a mesh the renderer refuses");
        return false;
    }
    return true;
}

}  // namespace cb::content
