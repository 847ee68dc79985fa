/*
 * Walks the token stream once by recursive descent and fills an XScene with raw meshes, named
 * materials and template names. parseFile dispatches on the type word of a top-level object; the
 * methods for frames, meshes and materials read their fixed values first and hand the rest of the
 * body to parseChildren, whose callbacks parse a known child or skip it. A method that takes over
 * after readHeader starts behind the opening brace and must consume the matching closing one. A
 * false return goes straight up to parseXScene, which takes the message from the lexer, where fail
 * has put it.
 */
#include "platform/xfile/x_scene.h"

#include <cstring>
#include <string_view>

namespace xfile {
namespace {

// Type names match without regard to ASCII case, so MESH and Mesh are the same type. The size
// check comes first because the loop indexes b by a's length.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A text word that is a value rather than the start of an object.
bool looksNumeric(std::string_view word) {
    // An empty word becomes the null character and so counts as no value; front() on an empty view
    // would be undefined.
    const char c = word.empty() ? '\0' : word.front();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Row vectors meet a first and b second, so the argument order matters. Element 6 (row 1, column
// 2) is left 4 to 7 times right 2, 6, 10 and 14. The memcpy relies on Matrix4 holding sixteen
// packed floats in row order.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    float left[16], right[16], out[16];
    std::memcpy(left, &a, sizeof left);
    std::memcpy(right, &b, sizeof right);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += left[row * 4 + k] * right[k * 4 + column];
            }
            out[row * 4 + column] = sum;
        }
    }
    Matrix4 product;
    std::memcpy(&product, out, sizeof out);
    return product;
}

// Both are views of text handed out by the lexer and are used after further tokens have been
// consumed (parseMaterialList needs the name after the whole material), so that text must outlive
// the current token. name stays empty for an unnamed object.
struct ObjectHeader {
    std::string_view type;
    std::string_view name;
};

class SceneParser {
  public:
    SceneParser(XLexer& lexer, XScene& scene) : lexer_(lexer), scene_(scene) {}

    // Reaching End between two objects is the one way to succeed. The token is only peeked at, so
    // a branch that stays in the loop must consume something, or the loop would never end.
    bool parseFile() {
        for (;;) {
            const Token& token = lexer_.peek();
            switch (token.kind) {
            case TokenKind::End:
                return true;
            // No message is set here: parseXScene takes the lexer's own, or a general one if that
            // is empty.
            case TokenKind::Error:
                return false;
            case TokenKind::TemplateKeyword:
                if (!parseTemplate()) {
                    return false;
                }
                break;
            // A reference at the top level belongs to no object; its form is checked and the name
            // dropped.
            case TokenKind::OpenBrace: {
                lexer_.advance();
                std::string_view ignored;
                if (!readReference(ignored)) {
                    return false;
                }
                break;
            }
            case TokenKind::Word: {
                ObjectHeader header;
                if (!readHeader(header) || !parseTopLevelObject(header)) {
                    return false;
                }
                break;
            }
            case TokenKind::Comma:
            case TokenKind::Semicolon:
                lexer_.advance();
                break;
            default:
                return fail("expected a data object or a template");
            }
        }
    }

  private:
    bool fail(std::string message) {
        lexer_.fail(std::move(message));
        return false;
    }

    // Consumes the token only when its kind fits; what completes the message after "expected".
    bool expect(TokenKind kind, const char* what) {
        if (lexer_.peek().kind != kind) {
            return fail(std::string("expected ") + what);
        }
        lexer_.advance();
        return true;
    }

    // The type word, an optional name, an optional GUID, "{" and an optional GUID.
    bool readHeader(ObjectHeader& header) {
        // Callers have already seen that the current token is a Word, so its kind is not checked
        // again.
        header.type = lexer_.peek().text;
        lexer_.advance();
        if (lexer_.peek().kind == TokenKind::Word) {
            header.name = lexer_.peek().text;
            lexer_.advance();
        }
        if (lexer_.peek().kind == TokenKind::Guid) {
            lexer_.advance();
        }
        if (!expect(TokenKind::OpenBrace, "'{' after a data object's type")) {
            return false;
        }
        if (lexer_.peek().kind == TokenKind::Guid) {
            lexer_.advance();
        }
        return true;
    }

    // After "{": a name, a GUID or both, then "}".
    bool readReference(std::string_view& name) {
        // A GUID sets this too, so a reference by GUID alone passes with an empty name.
        // parseMaterialList turns that case down; the other callers ignore the name.
        bool named = false;
        if (lexer_.peek().kind == TokenKind::Word) {
            name = lexer_.peek().text;
            named = true;
            lexer_.advance();
        }
        if (lexer_.peek().kind == TokenKind::Guid) {
            named = true;
            lexer_.advance();
        }
        if (!named) {
            return fail("expected a reference to a data object");
        }
        return expect(TokenKind::CloseBrace, "'}' closing a reference");
    }

    // After "{": everything up to the matching "}".
    bool skipBody() {
        // The opening brace is already consumed, hence 1. For a body with one nested pair of
        // braces the depth goes 1, 2, 1, 0. Counting instead of recursing means that deep nesting
        // in skipped objects costs no stack.
        std::size_t depth = 1;
        while (depth > 0) {
            switch (lexer_.peek().kind) {
            case TokenKind::End:
                return fail("unexpected end of file inside a data object");
            case TokenKind::Error:
                return false;
            case TokenKind::OpenBrace:
                ++depth;
                break;
            case TokenKind::CloseBrace:
                --depth;
                break;
            default:
                break;
            }
            // Also steps over the last closing brace, so the next token is the one after the
            // object.
            lexer_.advance();
        }
        return true;
    }

    // The rest of a data object after its own values: child objects, which
    // onObject parses or skips, references, and any values left over, up to
    // and including the closing "}".
    template <typename OnObject, typename OnReference>
    bool parseChildren(OnObject onObject, OnReference onReference) {
        // onObject gets control with the child's opening brace consumed and must read through its
        // closing brace. If it stopped short, that brace would end the parent here.
        for (;;) {
            const Token& token = lexer_.peek();
            switch (token.kind) {
            case TokenKind::CloseBrace:
                lexer_.advance();
                return true;
            case TokenKind::End:
                return fail("unexpected end of file inside a data object");
            case TokenKind::Error:
                return false;
            case TokenKind::TemplateKeyword:
                return fail("template inside a data object");
            case TokenKind::OpenBrace: {
                lexer_.advance();
                std::string_view name;
                if (!readReference(name) || !onReference(name)) {
                    return false;
                }
                break;
            }
            case TokenKind::Word: {
                // In text form left-over numbers arrive as words and are told from a type name by
                // their first character: -1.5 is passed over, Mesh starts a child. In binary form
                // the test is left out and a word always starts a header.
                if (!lexer_.isBinary() && looksNumeric(token.text)) {
                    lexer_.advance();
                    break;
                }
                ObjectHeader header;
                if (!readHeader(header) || !onObject(header)) {
                    return false;
                }
                break;
            }
            default:
                lexer_.advance();
                break;
            }
        }
    }

    // Stricter than skipBody: a malformed child header or reference, or a template keyword
    // directly in this body, fails the file.
    bool skipChildren() {
        return parseChildren([this](const ObjectHeader&) { return skipBody(); },
                             [](std::string_view) { return true; });
    }

    bool parseTemplate() {
        lexer_.advance();
        if (lexer_.peek().kind != TokenKind::Word) {
            return fail("expected a template name");
        }
        // Only the name is kept. The member list is skipped, so a declared template does not
        // change how objects are read; their layouts are fixed in the methods below.
        scene_.templates.emplace_back(lexer_.peek().text);
        lexer_.advance();
        return expect(TokenKind::OpenBrace, "'{' after a template name") && skipBody();
    }

    // Other types are skipped whole, so a mesh or material inside an unknown object does not reach
    // the scene.
    bool parseTopLevelObject(const ObjectHeader& header) {
        if (sameName(header.type, "Frame")) {
            return parseFrame(1);
        }
        if (sameName(header.type, "Mesh")) {
            return parseMesh();
        }
        if (sameName(header.type, "Material")) {
            return parseNamedMaterial(header);
        }
        return skipBody();
    }

    // depth counts this frame, starting at 1, so 64 nested frames pass and the next one fails. The
    // limit bounds the recursion, which uses the call stack at every level.
    bool parseFrame(int depth) {
        if (depth > maxFrameDepth) {
            return fail("frames nested too deeply");
        }
        // Meshes are only appended, so those from this index on belong to this frame or to frames
        // inside it. With 2 meshes beforehand and 3 added, the loop below touches 2, 3 and 4.
        const std::size_t firstMesh = scene_.meshes.size();
        // Set by a FrameTransformMatrix child wherever it stands in the frame; if there are
        // several, the last one counts.
        Matrix4 local;
        const bool parsed = parseChildren(
            [&](const ObjectHeader& child) {
                if (sameName(child.type, "FrameTransformMatrix")) {
                    return parseFrameTransform(local);
                }
                if (sameName(child.type, "Frame")) {
                    return parseFrame(depth + 1);
                }
                if (sameName(child.type, "Mesh")) {
                    return parseMesh();
                }
                if (sameName(child.type, "Material")) {
                    return parseNamedMaterial(child);
                }
                return skipBody();
            },
            [](std::string_view) { return true; });
        if (!parsed) {
            return false;
        }
        // Runs after all children, because the transform may follow the meshes in the file. Inner
        // frames have returned by then, so a mesh gets the inner transform first and the outer one
        // second: world * inner * outer.
        for (std::size_t i = firstMesh; i < scene_.meshes.size(); ++i) {
            scene_.meshes[i].world = multiply(scene_.meshes[i].world, local);
        }
        return true;
    }

    // The matrix is written only once all sixteen numbers have been read; they keep their file
    // order, which multiply takes as row by row.
    bool parseFrameTransform(Matrix4& matrix) {
        float values[16];
        for (float& value : values) {
            if (!lexer_.readFloat(value)) {
                return false;
            }
        }
        std::memcpy(&matrix, values, sizeof values);
        return skipChildren();
    }

    // count faces, each a corner count and that many indices below indexLimit.
    bool readFaces(std::uint32_t count, std::uint32_t indexLimit,
                   std::vector<std::uint32_t>& starts, std::vector<std::uint32_t>& indices) {
        // A face takes at least its corner count in the file, so a count the remaining input
        // cannot hold is refused before reserve allocates for it.
        if (!lexer_.canHold(count)) {
            return fail("face count " + std::to_string(count) + " exceeds the file");
        }
        // One entry more than there are faces: a triangle followed by a quad gives 0, 3, 7. A face
        // ends where the next begins, and XRawMesh::faceCount relies on the extra entry.
        starts.assign(1, 0);
        starts.reserve(std::size_t{count} + 1);
        indices.clear();
        for (std::uint32_t face = 0; face < count; ++face) {
            std::uint32_t corners = 0;
            if (!lexer_.readUInt(corners)) {
                return false;
            }
            // Faces with fewer than three corners are accepted and keep their place, so lists that
            // go by face number stay in step; an empty face has two equal starts.
            if (!lexer_.canHold(corners)) {
                return fail("face corner count " + std::to_string(corners) + " exceeds the file");
            }
            for (std::uint32_t corner = 0; corner < corners; ++corner) {
                std::uint32_t index = 0;
                if (!lexer_.readUInt(index)) {
                    return false;
                }
                // With a limit of 0 any index fails, so a mesh without vertices can hold only
                // empty faces.
                if (index >= indexLimit) {
                    return fail("index " + std::to_string(index) + " out of range (" +
                                std::to_string(indexLimit) + " entries)");
                }
                indices.push_back(index);
            }
            starts.push_back(static_cast<std::uint32_t>(indices.size()));
        }
        return true;
    }

    bool readVectors(std::uint32_t count, std::vector<Vector3>& out) {
        // The product is taken in 64 bits: 1431655766 times 3 would wrap to 2 in 32 bits and pass
        // the check, and resize would then ask for a huge block.
        if (!lexer_.canHold(std::uint64_t{count} * 3)) {
            return fail("vector count " + std::to_string(count) + " exceeds the file");
        }
        out.resize(count);
        for (Vector3& v : out) {
            if (!lexer_.readFloat(v.x) || !lexer_.readFloat(v.y) || !lexer_.readFloat(v.z)) {
                return false;
            }
        }
        return true;
    }

    // The order is that of the file, and later parts are checked against earlier ones: face
    // indices against vertexCount, child objects against positions and faceStarts.
    bool parseMesh() {
        XRawMesh mesh;
        std::uint32_t vertexCount = 0;
        std::uint32_t faceCount = 0;
        if (!lexer_.readUInt(vertexCount) || !readVectors(vertexCount, mesh.positions) ||
            !lexer_.readUInt(faceCount) ||
            !readFaces(faceCount, vertexCount, mesh.faceStarts, mesh.faceIndices)) {
            return false;
        }
        const bool parsed = parseChildren(
            [&](const ObjectHeader& child) {
                if (sameName(child.type, "MeshNormals")) {
                    return parseNormals(mesh);
                }
                if (sameName(child.type, "MeshTextureCoords")) {
                    return parseTextureCoordinates(mesh);
                }
                if (sameName(child.type, "MeshMaterialList")) {
                    return parseMaterialList(mesh);
                }
                if (sameName(child.type, "SkinWeights")) {
                    return checkSkinWeights(mesh);
                }
                return skipBody();
            },
            [](std::string_view) { return true; });
        if (!parsed) {
            return false;
        }
        // Reached only when all children parsed. parseFrame relies on the mesh going to the end of
        // the list.
        scene_.meshes.push_back(std::move(mesh));
        return true;
    }

    // Normals have an index list of their own, so a corner may pair a position and a normal with
    // different numbers. A second MeshNormals in the same mesh replaces the first.
    bool parseNormals(XRawMesh& mesh) {
        std::uint32_t normalCount = 0;
        std::uint32_t faceCount = 0;
        if (!lexer_.readUInt(normalCount) || !readVectors(normalCount, mesh.normals) ||
            !lexer_.readUInt(faceCount)) {
            return false;
        }
        if (faceCount != mesh.faceCount()) {
            return fail("normals name " + std::to_string(faceCount) + " faces, the mesh has " +
                        std::to_string(mesh.faceCount()));
        }
        std::vector<std::uint32_t> starts;
        if (!readFaces(faceCount, normalCount, starts, mesh.normalIndices)) {
            return false;
        }
        // Equal totals are not enough. Corner counts 3, 4 and 4, 3 both give 7 indices, but the
        // starts are 0, 3, 7 and 0, 4, 7, and normalIndices would no longer run parallel to
        // faceIndices.
        if (starts != mesh.faceStarts) {
            return fail("a face's normal count differs from its corner count");
        }
        mesh.hasNormals = true;
        return skipChildren();
    }

    // Skin weights are not used, but one that names a vertex beyond the mesh
    // marks a damaged file, which is refused rather than drawn half right.
    bool checkSkinWeights(const XRawMesh& mesh) {
        std::string_view bone;
        std::uint32_t count = 0;
        if (!lexer_.readString(bone) || !lexer_.readUInt(count)) {
            return false;
        }
        // An entry is a vertex index and a weight, hence twice the count. Only the indices are
        // read here; skipChildren passes over the weights and what follows as left-over values.
        if (!lexer_.canHold(std::uint64_t{count} * 2)) {
            return fail("skin weight count " + std::to_string(count) + " exceeds the file");
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t vertex = 0;
            if (!lexer_.readUInt(vertex)) {
                return false;
            }
            if (vertex >= mesh.positions.size()) {
                return fail("skin weight vertex " + std::to_string(vertex) + " out of range (" +
                            std::to_string(mesh.positions.size()) + " vertices)");
            }
        }
        return skipChildren();
    }

    bool parseTextureCoordinates(XRawMesh& mesh) {
        std::uint32_t count = 0;
        if (!lexer_.readUInt(count)) {
            return false;
        }
        // Texture coordinates have no index list and go by position number, so the counts must
        // agree. This also bounds the resize below, since readVectors has checked the same number
        // against the file.
        if (count != mesh.positions.size()) {
            return fail("texture coordinate count " + std::to_string(count) +
                        " differs from the vertex count " + std::to_string(mesh.positions.size()));
        }
        mesh.textureCoordinates.resize(count);
        for (Vector2& uv : mesh.textureCoordinates) {
            if (!lexer_.readFloat(uv.x) || !lexer_.readFloat(uv.y)) {
                return false;
            }
        }
        mesh.hasTextureCoordinates = true;
        return skipChildren();
    }

    bool parseMaterialList(XRawMesh& mesh) {
        std::uint32_t materialCount = 0;
        std::uint32_t indexCount = 0;
        if (!lexer_.readUInt(materialCount) || !lexer_.readUInt(indexCount)) {
            return false;
        }
        if (!lexer_.canHold(indexCount)) {
            return fail("material index count " + std::to_string(indexCount) + " exceeds the file");
        }
        std::vector<std::uint32_t> indices(indexCount);
        for (std::uint32_t& index : indices) {
            if (!lexer_.readUInt(index)) {
                return false;
            }
            // With a material count of 0 any index is refused.
            if (index >= materialCount) {
                return fail("material index " + std::to_string(index) + " out of range (" +
                            std::to_string(materialCount) + " materials)");
            }
        }
        std::vector<XMaterialSlot> slots;
        const bool parsed = parseChildren(
            [&](const ObjectHeader& child) {
                if (!sameName(child.type, "Material")) {
                    return skipBody();
                }
                XMaterialSlot slot;
                if (!parseMaterial(slot.material)) {
                    return false;
                }
                // remember must copy the material before the slot is moved from. A material stated
                // in place is remembered too, so other lists can refer to it by name.
                remember(child.name, slot.material);
                slots.push_back(std::move(slot));
                return true;
            },
            [&](std::string_view name) {
                // readHeader does not keep the GUIDs of objects, so without a name there is
                // nothing to look up by.
                if (name.empty()) {
                    return fail("material referenced by GUID only");
                }
                XMaterialSlot slot;
                // Only the name is stored, since the material may be stated further on in the
                // file.
                slot.referenceName = name;
                slots.push_back(std::move(slot));
                return true;
            });
        if (!parsed) {
            return false;
        }
        // Makes sure that the resize only ever shrinks: surplus materials are cut off and no blank
        // slot is added. The indices were checked against materialCount, so they stay valid after
        // the cut.
        if (slots.size() < materialCount) {
            return fail("material list names " + std::to_string(materialCount) +
                        " materials and holds " + std::to_string(slots.size()));
        }
        slots.resize(materialCount);
        mesh.materials = std::move(slots);
        // Faces past the end of the index list keep the last index.
        mesh.faceMaterials.assign(mesh.faceCount(), 0);
        // With 5 faces and the indices 0, 2 the faces get 0, 2, 2, 2, 2; a single index goes to
        // all faces. Surplus indices are ignored. The test for an empty list keeps size() - 1 from
        // wrapping and leaves every face at 0.
        for (std::uint32_t face = 0; face < mesh.faceCount() && !indices.empty(); ++face) {
            mesh.faceMaterials[face] = indices[std::min<std::size_t>(face, indices.size() - 1)];
        }
        return true;
    }

    // An unnamed material is still parsed, so an error in it fails the file, but nothing keeps it
    // afterwards.
    bool parseNamedMaterial(const ObjectHeader& header) {
        XMaterial material;
        if (!parseMaterial(material)) {
            return false;
        }
        remember(header.name, material);
        return true;
    }

    void remember(std::string_view name, const XMaterial& material) {
        if (!name.empty()) {
            // Duplicate names are all kept, in the order in which their materials end in the file.
            scene_.namedMaterials.push_back({std::string(name), material});
        }
    }

    bool parseMaterial(XMaterial& material) {
        D3DMATERIAL9& colors = material.colors;
        float specular[3], emissive[3];
        // The chain of && reads the eleven numbers strictly in file order and stops at the first
        // that fails.
        const bool read = lexer_.readFloat(colors.Diffuse.r) &&
                          lexer_.readFloat(colors.Diffuse.g) &&
                          lexer_.readFloat(colors.Diffuse.b) &&
                          lexer_.readFloat(colors.Diffuse.a) && lexer_.readFloat(colors.Power) &&
                          lexer_.readFloat(specular[0]) && lexer_.readFloat(specular[1]) &&
                          lexer_.readFloat(specular[2]) && lexer_.readFloat(emissive[0]) &&
                          lexer_.readFloat(emissive[1]) && lexer_.readFloat(emissive[2]);
        if (!read) {
            return false;
        }
        colors.Specular = {specular[0], specular[1], specular[2], 1.0f};
        colors.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
        return parseChildren(
            [&](const ObjectHeader& child) {
                if (!sameName(child.type, "TextureFilename")) {
                    return skipBody();
                }
                std::string_view name;
                if (!lexer_.readString(name)) {
                    return false;
                }
                // The first non-empty name wins; an empty one leaves the field absent and does not
                // block a later one. The name is copied because it is only a view.
                if (!material.textureFilename && !name.empty()) {
                    material.textureFilename = std::string(name);
                }
                return skipChildren();
            },
            [](std::string_view) { return true; });
    }

    XLexer& lexer_;
    XScene& scene_;
};

} // namespace

// On failure the scene keeps what was added before the error, so the caller must discard it.
bool parseXScene(XLexer& lexer, XScene& scene, std::string& error) {
    SceneParser parser(lexer, scene);
    if (!parser.parseFile()) {
        error = lexer.error().empty() ? "malformed X file" : lexer.error();
        return false;
    }
    return true;
}

} // namespace xfile
