// The X reader on fixtures written here: what a mesh reads to, and that every
// encoding of the same file reads to the same mesh.
#include "platform/xfile/x_reader.h"

#include "platform/math/math_types.h"

#include "x_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using xfile::readXFile;
using xfile::XMesh;
using xfixture::Bytes;

Bytes textX(std::string_view body) {
    return xfixture::bytesOf("xof 0303txt 0032\n" + std::string(body));
}

// The vertices are packed bytes, so the float is copied out rather than read through a cast
// pointer, which might be misaligned. The index is widened before the multiplication to keep the
// offset out of 32-bit arithmetic. Nothing checks the range: the caller must pass a vertex below
// vertexCount and an offset inside the stride.
float floatAt(const XMesh& mesh, std::uint32_t vertex, std::uint32_t byteOffset) {
    float value;
    std::memcpy(&value, mesh.vertices.data() + std::size_t{vertex} * mesh.vertexStride + byteOffset,
                sizeof value);
    return value;
}

Vector3 positionOf(const XMesh& mesh, std::uint32_t vertex) {
    return {floatAt(mesh, vertex, 0), floatAt(mesh, vertex, 4), floatAt(mesh, vertex, 8)};
}

// The offsets hold only for a mesh with normals. Without them, byte 12 is already the texture
// coordinate or the next vertex, so tests assert hasNormals before they call this.
Vector3 normalOf(const XMesh& mesh, std::uint32_t vertex) {
    return {floatAt(mesh, vertex, 12), floatAt(mesh, vertex, 16), floatAt(mesh, vertex, 20)};
}

// Texture coordinates follow the last element present: 12 bytes of position plus 12 of normal give
// 24, and position alone gives 12. The caller must know that the mesh has texture coordinates,
// since this does not check.
Vector2 uvOf(const XMesh& mesh, std::uint32_t vertex) {
    const std::uint32_t at = mesh.hasNormals ? 24 : 12;
    return {floatAt(mesh, vertex, at), floatAt(mesh, vertex, at + 4)};
}

// Compares each component on its own with a tolerance of 1e-5, because transformed positions and
// renormalised normals carry rounding. The label tells apart several calls in one test.
void expectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed read the test therefore goes on with whatever mesh the
// result holds, which is why callers assert sizes before they index.
XMesh readOk(const Bytes& file) {
    xfile::XReadResult result = readXFile(file);
    EXPECT_TRUE(result.ok) << result.error;
    return result.mesh;
}

// Vertices are compared as they are stored, with no tolerance, so two encodings must lead to
// identical float bits. An ASSERT here leaves only this helper; the calling test carries on.
void expectSameMesh(const XMesh& a, const XMesh& b) {
    EXPECT_EQ(a.fvf, b.fvf);
    EXPECT_EQ(a.vertexStride, b.vertexStride);
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.indices, b.indices);
    // The sizes must match before the loop, which indexes both vectors with the same i.
    ASSERT_EQ(a.subsets.size(), b.subsets.size());
    for (std::size_t i = 0; i < a.subsets.size(); ++i) {
        EXPECT_EQ(a.subsets[i].faceStart, b.subsets[i].faceStart);
        EXPECT_EQ(a.subsets[i].faceCount, b.subsets[i].faceCount);
        EXPECT_EQ(a.subsets[i].vertexStart, b.subsets[i].vertexStart);
        EXPECT_EQ(a.subsets[i].vertexCount, b.subsets[i].vertexCount);
    }
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        // D3DMATERIAL9 has no comparison of its own and consists only of floats, so there is no
        // padding to upset a bytewise comparison.
        EXPECT_EQ(
            0, std::memcmp(&a.materials[i].colors, &b.materials[i].colors, sizeof(D3DMATERIAL9)));
        EXPECT_EQ(a.materials[i].textureFilename, b.materials[i].textureFilename);
    }
}

TEST(XReader, ShipMeshIsMergedGroupedAndTransformed) {
    const XMesh mesh = readOk(xfixture::shipScene().text());
    ASSERT_TRUE(mesh.hasNormals);
    ASSERT_TRUE(mesh.hasTextureCoordinates);
    EXPECT_EQ(mesh.fvf, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    // 12 bytes of position, 12 of normal and 8 of texture coordinates make 32.
    EXPECT_EQ(mesh.vertexStride, 32u);

    // Materials in file order: the one in place, then the one referenced by name.
    ASSERT_EQ(mesh.materials.size(), 2u);
    const D3DMATERIAL9& paint = mesh.materials[0].colors;
    EXPECT_EQ(paint.Diffuse.r, 1.0f);
    EXPECT_EQ(paint.Diffuse.g, 0.0f);
    EXPECT_EQ(paint.Power, 8.0f);
    EXPECT_EQ(paint.Specular.r, 0.5f);
    // An X material gives its specular colour as three numbers, so the alpha of 1 is supplied by
    // the reader and not by the file. The material has no ambient colour either, hence the 0
    // expected below.
    EXPECT_EQ(paint.Specular.a, 1.0f);
    EXPECT_FLOAT_EQ(paint.Emissive.b, 0.3f);
    EXPECT_EQ(paint.Ambient.r, 0.0f);
    // The C++ literal halves its four backslashes, so the expected name holds two in a row.
    EXPECT_EQ(mesh.materials[0].textureFilename, std::optional<std::string>("paint\\\\red.png"));
    EXPECT_EQ(mesh.materials[1].colors.Diffuse.b, 1.0f);
    EXPECT_EQ(mesh.materials[1].colors.Diffuse.a, 0.5f);
    EXPECT_EQ(mesh.materials[1].colors.Power, 20.0f);
    EXPECT_FALSE(mesh.materials[1].textureFilename.has_value());

    // Subset 0 is the triangle (material 0), subset 1 the quad fanned in two.
    ASSERT_EQ(mesh.subsets.size(), 2u);
    EXPECT_EQ(mesh.subsets[0].faceStart, 0u);
    EXPECT_EQ(mesh.subsets[0].faceCount, 1u);
    EXPECT_EQ(mesh.subsets[0].vertexStart, 0u);
    EXPECT_EQ(mesh.subsets[0].vertexCount, 3u);
    EXPECT_EQ(mesh.subsets[1].faceStart, 1u);
    EXPECT_EQ(mesh.subsets[1].faceCount, 2u);
    EXPECT_EQ(mesh.subsets[1].vertexStart, 3u);
    EXPECT_EQ(mesh.subsets[1].vertexCount, 4u);
    // Positions 1 and 2 are used by both materials and with two normals: split.
    EXPECT_EQ(mesh.vertexCount, 7u);
    // The triangle takes vertices 0 to 2. The quad's corners are 3, 4, 5, 6, and its fan from
    // corner 3 gives (3, 4, 5) and (3, 5, 6). Indices count from the start of the whole mesh, not
    // from the subset's vertexStart.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));

    // (x, y, z) -> (2x + 10, y, z): the inner scale first, then the outer translation.
    const Vector3 expectedPositions[7] = {{12, 0, 0}, {14, 0, 0}, {12, 1, 0}, {10, 0, 0},
                                          {12, 0, 0}, {12, 1, 0}, {10, 1, 0}};
    const Vector2 expectedUvs[7] = {{1, 0}, {0.5f, 0.25f}, {1, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Scaling x by 2 turns the normal (s, s, 0) into (s/2, s, 0) under the inverse transpose.
    // Normalised, that is (1, 2, 0) / sqrt(5), or about (0.447, 0.894, 0). Using the plain matrix
    // would give (2, 1, 0) / sqrt(5) instead, so the test tells the two apart.
    const float k = 1.0f / std::sqrt(5.0f); // (s, s, 0) through the inverse transpose of the scale
    for (std::uint32_t v = 0; v < 7; ++v) {
        expectNear(positionOf(mesh, v), expectedPositions[v], "position");
        // Vertices 0 to 2 belong to the triangle with the slanted normal, 3 to 6 to the quad. The
        // quad's normal lies along z, which the scale in x leaves alone.
        expectNear(normalOf(mesh, v), v < 3 ? Vector3{k, 2 * k, 0} : Vector3{0, 0, -1}, "normal");
        // Texture coordinates are compared exactly: no transform touches them, and values such as
        // 0.25 and 0.5 have exact float forms.
        EXPECT_EQ(uvOf(mesh, v).x, expectedUvs[v].x);
        EXPECT_EQ(uvOf(mesh, v).y, expectedUvs[v].y);
    }
    ASSERT_EQ(mesh.layout.size(), 3u);
    EXPECT_EQ(mesh.layout[1].Usage, D3DDECLUSAGE_NORMAL);
    // These are the byte offsets that normalOf and uvOf read from, so the declared layout and the
    // stored bytes are checked against each other.
    EXPECT_EQ(mesh.layout[1].Offset, 12);
    EXPECT_EQ(mesh.layout[2].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(mesh.layout[2].Offset, 24);
    EXPECT_EQ(mesh.layout[2].Type, D3DDECLTYPE_FLOAT2);
}

// The text form is the reference, and the ship test checks its contents value by value. Here it is
// enough that the other encodings agree with it.
TEST(XReader, EveryEncodingReadsToTheSameMesh) {
    const XMesh fromText = readOk(xfixture::shipScene().text());
    const xfixture::DualWriter ship = xfixture::shipScene();
    // The same scene with its floats written as 64-bit values. The reader has to narrow them to
    // the very bits that the 32-bit file gives, since expectSameMesh allows no tolerance.
    const xfixture::DualWriter ship64 = xfixture::shipScene(64);
    // The number after the format word is the block size before compression. MSZIP allows at most
    // 32768 bytes in a block, so that size keeps a shorter body in one piece, while 50, 64 and 100
    // force many blocks.
    const struct {
        const char* name;
        Bytes file;
    } encodings[] = {
        {"binary, 32-bit floats", ship.binary()},
        {"binary, 64-bit floats", ship64.binary()},
        {"compressed text, one block",
         xfixture::compressMszip(xfixture::bytesOf(ship.textBody()), "tzip", 32768)},
        // Small blocks: each block's back references reach into the previous one.
        {"compressed text, 64-byte blocks",
         xfixture::compressMszip(xfixture::bytesOf(ship.textBody()), "tzip", 64)},
        {"compressed binary, 100-byte blocks",
         xfixture::compressMszip(ship.binaryBody(), "bzip", 100)},
        {"compressed binary, 64-bit floats",
         xfixture::compressMszip(ship64.binaryBody(), "bzip", 50, "0064")},
    };
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        // A mismatch ends only the helper, so the remaining encodings are still compared, and the
        // trace names the one that differed.
        expectSameMesh(readOk(encoding.file), fromText);
    }
}

// With neither normals nor texture coordinates, the vertex shrinks to its 12-byte position and the
// layout to one element. A file without materials keeps an empty material list but still gets a
// subset, so a caller that draws by subset must not assume a material exists for it.
TEST(XReader, BareTriangleHasPositionsOnlyAndOneSubset) {
    const XMesh mesh = readOk(xfixture::bareTriangle().text());
    EXPECT_FALSE(mesh.hasNormals);
    EXPECT_FALSE(mesh.hasTextureCoordinates);
    EXPECT_EQ(mesh.fvf, D3DFVF_XYZ);
    EXPECT_EQ(mesh.vertexStride, 12u);
    ASSERT_EQ(mesh.layout.size(), 1u);
    EXPECT_EQ(mesh.layout[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_TRUE(mesh.materials.empty());
    ASSERT_EQ(mesh.subsets.size(), 1u);
    EXPECT_EQ(mesh.subsets[0].faceCount, 1u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    expectNear(positionOf(mesh, 1), {0, 1, 0}, "position");
}

// A face of n corners gives n - 2 triangles (0, i, i + 1): the pentagon gives three. Vertices are
// numbered in order of first use, so the pentagon 4,3,2,1,0 also reads as 0, 1, 2 and so on.
TEST(XReader, FacesAreFannedFromTheirFirstCorner) {
    const struct {
        const char* faces;
        std::vector<std::uint32_t> indices;
        std::uint32_t vertexCount;
    } cases[] = {
        {"1; 3;0,1,2;;", {0, 1, 2}, 3},
        {"1; 4;0,1,2,3;;", {0, 1, 2, 0, 2, 3}, 4},
        {"1; 5;4,3,2,1,0;;", {0, 1, 2, 0, 2, 3, 0, 3, 4}, 5},
        // Points and lines make no triangles; the faces around them still count.
        {"3; 2;0,1;, 3;2,3,4;, 1;0;;", {0, 1, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faces);
        // Five vertices are declared, but each case expects only those its triangles use. In the
        // last case the line's vertices 0 and 1 are dropped, and 2, 3, 4 become 0, 1, 2.
        const XMesh mesh = readOk(textX(std::string("Mesh { 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, "
                                                    "2;0;0;; ") +
                                        c.faces + " }"));
        EXPECT_EQ(mesh.indices, c.indices);
        EXPECT_EQ(mesh.vertexCount, c.vertexCount);
    }
}

TEST(XReader, TextSyntaxThatCarriesNoMeshIsSkipped) {
    // Braces inside comments and strings must not count towards nesting, or the skipped objects
    // would end in the wrong place. The animation refers to hull before that mesh is defined, so
    // skipping it must not need the name. The objects inside the mesh and the material that the
    // reader has no use for must be passed over without losing the ones beside them.
    const XMesh mesh = readOk(textX(R"(
// a line comment { with a brace
# another comment }
template Annotation {
 <11111111-2222-3333-4444-555555555555>
 STRING text;
 [...]
}
Header { 1; 0; 1; }
Annotation note { "a string with } and { inside"; Annotation { "nested"; } }
AnimationSet walk { Animation { { hull } AnimationKey { 0; 1; 0; 4; 1.0, 0.0, 0.0, 0.0;;; } } }
Frame root <aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee> {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh hull {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    DeclData { 1; 2;0;6;0;; 9; 1,2,3,4,5,6,7,8,9; }
    VertexDuplicationIndices { 3; 3; 0, 1, 2; }
    MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;;
      TextureFileName { "Case.png"; } EffectInstance { "fx.fx"; } } }
  }
}
)"));
    EXPECT_EQ(mesh.faceCount(), 1u);
    ASSERT_EQ(mesh.materials.size(), 1u);
    // The template name is matched without regard to case.
    EXPECT_EQ(mesh.materials[0].textureFilename, std::optional<std::string>("Case.png"));
}

TEST(XReader, MeshesOfSeveralFramesAreMergedInFileOrder) {
    // Mesh a has two materials and normals; mesh b has neither and gets the
    // default material after them; the frame's translation stays inside it.
    const XMesh mesh = readOk(textX(R"(
Frame f {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,5,1;; }
  Mesh a { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;2,1,0;;
    MeshNormals { 1; 0;0;-1;; 2; 3;0,0,0;, 3;0,0,0;; }
    MeshMaterialList { 2; 2; 1, 0;; Material { 1;0;0;1;; 1; 0;0;0;; 0;0;0;; }
                                    Material { 0;1;0;1;; 1; 0;0;0;; 0;0;0;; } } }
}
Mesh b { 3; 0;0;0;, 0;0;1;, 0;1;0;; 1; 3;0,1,2;; }
)"));
    // Two materials from a, then the default one for b. BareTriangleHasPositionsOnlyAndOneSubset
    // shows that no default is added when the whole file has no materials.
    ASSERT_EQ(mesh.materials.size(), 3u);
    EXPECT_EQ(mesh.materials[0].colors.Diffuse.r, 1.0f);
    EXPECT_EQ(mesh.materials[1].colors.Diffuse.g, 1.0f);
    EXPECT_EQ(mesh.materials[2].colors.Diffuse.r, 0.5f); // the default grey
    // Mesh a's face materials are 1, 0, so its second face becomes subset 0 and its first face
    // subset 1. Mesh b's indices are shifted past a's two materials, which makes it subset 2.
    ASSERT_EQ(mesh.subsets.size(), 3u);
    for (const auto& subset : mesh.subsets) {
        EXPECT_EQ(subset.faceCount, 1u);
        // Both faces of a use the same three positions, yet each subset has its own three
        // vertices. Vertices are not shared across subsets.
        EXPECT_EQ(subset.vertexCount, 3u);
    }
    // One mesh with normals gives the merged mesh normals, because all vertices share a single
    // format. Those from b get zeros in that place.
    ASSERT_TRUE(mesh.hasNormals);
    EXPECT_FALSE(mesh.hasTextureCoordinates);
    // Subset 0 is a's second face (2, 1, 0), moved by the frame.
    expectNear(positionOf(mesh, mesh.indices[0]), {0, 1, 5}, "first corner");
    // The frame only translates, so the normal stays (0, 0, -1) while the position moves by 5 in
    // z.
    expectNear(normalOf(mesh, mesh.indices[0]), {0, 0, -1}, "normal of a");
    // Subset 2 is b, outside the frame, without normals of its own.
    expectNear(positionOf(mesh, mesh.indices[7]), {0, 0, 1}, "b's second corner");
    // Three subsets of one triangle make nine indices, and b owns 6 to 8, so index 7 is its second
    // corner. The zero normal is the filler for a mesh that brings none.
    expectNear(normalOf(mesh, mesh.indices[7]), {0, 0, 0}, "normal of b");
}

// The list names materials 1 and 0 for three faces. Face 0 takes 1, face 1 takes 0, and face 2
// repeats the last entry, 0. Subset 0 therefore holds two faces and subset 1 one.
TEST(XReader, MaterialIndicesShorterThanTheFacesRepeatTheLast) {
    const XMesh mesh = readOk(textX(R"(
Material red { 1;0;0;1;; 1; 0;0;0;; 0;0;0;; }
Material blue { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; }
Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,1;, 3;1,2,0;;
  MeshMaterialList { 2; 2; 1, 0;; { blue } { red } } }
)"));
    ASSERT_EQ(mesh.materials.size(), 2u);
    // Blue is defined second but referenced first. The order of the references in the list decides
    // the material index, not the order of definition.
    EXPECT_EQ(mesh.materials[0].colors.Diffuse.b, 1.0f);
    EXPECT_EQ(mesh.materials[1].colors.Diffuse.r, 1.0f);
    ASSERT_EQ(mesh.subsets.size(), 2u);
    EXPECT_EQ(mesh.subsets[0].faceCount, 2u);
    EXPECT_EQ(mesh.subsets[1].faceCount, 1u);
}

// 64 nested frames is the deepest that must still read; MalformedFilesFailWithAMessage shows 65
// failing. The two tests fix the limit from both sides and have to change together.
TEST(XReader, DeepButAllowedNestingReads) {
    std::string body;
    for (int i = 0; i < 64; ++i) {
        // The frame's brace stays open while its matrix closes its own, so each round goes one
        // level deeper. Each matrix moves by 1 in x, and 64 of them put the vertex at the origin
        // at x = 64, which shows that no level is lost.
        body += "Frame { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }\n";
    }
    body += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }";
    body += std::string(64, '}');
    const XMesh mesh = readOk(textX(body));
    expectNear(positionOf(mesh, 0), {64, 0, 0}, "64 translations");
}

// Three vertices and one triangle. The malformed cases depend on these counts: normals for two
// faces, a face of four normals, two texture coordinates or a skin weight for vertex 7 are wrong
// only against this body.
const char triangleBody[] = "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;";

// The children follow the faces, where a mesh's optional objects belong. With no children the
// result is a valid mesh, so a failure comes from the added child or from what surrounds the mesh.
std::string meshWith(std::string_view children) {
    return "Mesh { " + std::string(triangleBody) + " " + std::string(children) + " }";
}

TEST(XReader, MalformedFilesFailWithAMessage) {
    std::string tooDeep;
    for (int i = 0; i < 65; ++i) {
        tooDeep += "Frame {";
    }
    // The mesh and the closing braces are all in order, which leaves the 65 levels as the only
    // reason to fail.
    tooDeep += meshWith("") + std::string(65, '}');
    // Each file should break one rule. The counts of 4000000000 fit in 32 bits but are far beyond
    // the data, and at 12 bytes a vertex the product would wrap in 32-bit arithmetic, so the check
    // against the file must not be done that way.
    const struct {
        const char* name;
        Bytes file;
        // A part of the expected error, not the whole text, so the reader may add the position of
        // the fault or other detail around it.
        const char* message;
    } cases[] = {
        {"empty", {}, "not an X file"},
        {"wrong magic", xfixture::bytesOf("xaf 0303txt 0032 Mesh {}"), "not an X file"},
        {"unknown format word", xfixture::bytesOf("xof 0303abc 0032"), "format word"},
        {"unknown float size", xfixture::bytesOf("xof 0303txt 0016"), "float size"},
        {"no mesh", textX("Header { 1; 0; 1; }"), "no mesh"},
        {"no faces", textX("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;; }"), "no faces"},
        {"face index out of range", textX("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"),
         "index 3 out of range"},
        {"vertex count beyond the file", textX("Mesh { 4000000000; 0;0;0;; }"), "exceeds the file"},
        {"face count beyond the file", textX("Mesh { 1; 0;0;0;; 4000000000; }"),
         "exceeds the file"},
        {"corner count beyond the file", textX("Mesh { 1; 0;0;0;; 1; 4000000000; }"),
         "exceeds the file"},
        {"normal index out of range", textX(meshWith("MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; }")),
         "index 1 out of range"},
        {"normal faces differ from mesh faces",
         textX(meshWith("MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; }")), "normals name 2"},
        {"normal face with other corner count",
         textX(meshWith("MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; }")), "corner count"},
        {"texture coordinates for other vertices",
         textX(meshWith("MeshTextureCoords { 2; 0;0;, 1;1;; }")), "texture coordinate count"},
        {"material index out of range",
         textX(
             meshWith("MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }")),
         "material index 1"},
        {"fewer materials than stated",
         textX(
             meshWith("MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }")),
         "holds 1"},
        {"reference to no material", textX(meshWith("MeshMaterialList { 1; 1; 0;; { nowhere } }")),
         "\"nowhere\""},
        {"skin weight beyond the vertices",
         textX(meshWith("SkinWeights { \"bone\"; 1; 7; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }")),
         "skin weight vertex 7"},
        {"frames nested too deeply", textX(tooDeep), "nested too deeply"},
        {"letters for a number", textX("Mesh { 3; 0;zero;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"),
         "expected a number"},
        {"negative count", textX("Mesh { -3; }"), "expected an integer"},
        {"unterminated string",
         textX(meshWith("MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                        "TextureFilename { \"never closed; } } }")),
         "unterminated string"},
        {"string too long", textX("Note { \"" + std::string(5000, 'a') + "\"; }"), "too long"},
        {"unclosed object", textX("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"),
         "unexpected end"},
        {"stray closing brace", textX("}"), "expected a data object"},
        {"template inside an object", textX(meshWith("template T { <1> }")), "template inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const xfile::XReadResult result = readXFile(c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        // A refused file must not hand out a partly built mesh, even when the vertices were read
        // before the fault was met.
        EXPECT_EQ(result.mesh.vertexCount, 0u);
    }
}

TEST(XReader, MessagesSayWhereTheFaultIs) {
    const xfile::XReadResult text = readXFile(textX("Mesh {\n3;\n0;0;0;,\n1;0;0;,\n0;x;0;;\n}"));
    EXPECT_NE(text.error.find("line 6"), std::string::npos) << text.error;
    Bytes binary = xfixture::bareTriangle().binary();
    // Tokens are two bytes, low byte first, so 0x63 0x00 is 99. It follows a complete mesh, which
    // means the reader must go on checking after the last object.
    binary.push_back(0x63);
    binary.push_back(0x00);
    const xfile::XReadResult unknown = readXFile(binary);
    EXPECT_NE(unknown.error.find("unknown token 99"), std::string::npos) << unknown.error;
    // The reported offset is where the token begins, two bytes before the end, and not where the
    // reader stood after taking it.
    EXPECT_NE(unknown.error.find("byte " + std::to_string(binary.size() - 2)), std::string::npos)
        << unknown.error;
}

// Binary tokens whose own sizes reach past the end of the file.
TEST(XReader, MalformedBinaryTokensFail) {
    // Puts raw token bytes behind a valid binary header. Numbers wider than a byte must be given
    // low byte first, as in the cases below.
    auto binaryX = [](std::initializer_list<std::uint8_t> tokens) {
        Bytes file = xfixture::bytesOf("xof 0303bin 0032");
        xfixture::append(file, std::data(tokens), tokens.size());
        return file;
    };
    // After the two-byte token comes a 32-bit length or count. The integer list claims 0x3fffffff
    // entries, or 4294967292 bytes, so adding the read position to that would wrap in 32 bits and
    // appear to fit. The float list claims two values and holds one.
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"odd trailing byte", binaryX({0x0a}), "truncated token"},
        {"name longer than the file", binaryX({1, 0, 0xff, 0xff, 0, 0, 'M'}), "bad name"},
        {"name longer than allowed", binaryX({1, 0, 0x01, 0x20, 0, 0}), "bad name"},
        {"string without terminator", binaryX({2, 0, 1, 0, 0, 0, 'a'}), "truncated string"},
        {"integer list longer than the file", binaryX({6, 0, 0xff, 0xff, 0xff, 0x3f, 1, 0, 0, 0}),
         "bad integer list"},
        {"float list longer than the file", binaryX({7, 0, 2, 0, 0, 0, 0, 0, 0x80, 0x3f}),
         "bad float list"},
        {"truncated GUID", binaryX({5, 0, 1, 2, 3}), "truncated GUID"},
        {"truncated integer", binaryX({3, 0, 1, 2}), "truncated integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const xfile::XReadResult result = readXFile(c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

TEST(XReader, MalformedCompressedFilesFail) {
    const Bytes good =
        xfixture::compressMszip(xfixture::bytesOf(xfixture::bareTriangle().textBody()), "tzip", 40);
    // The variants below are copies of this file with one thing changed. If it did not read by
    // itself, their failures would prove nothing.
    ASSERT_TRUE(readXFile(good).ok);
    // Bytes 16 to 19 are the stated size, 20 and 21 the first block's inflated size, 22 and 23 its
    // compressed size, 24 and 25 the signature, and the deflate data starts at 26. All the numbers
    // have their low byte first.
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes file = good;
        file[at] = value;
        return file;
    };
    Bytes extraBlock = good;
    // A block that inflates to 1 byte and takes 3 compressed ones: the compressed size counts the
    // two signature bytes as well as the data. The stated size of the file is left as it was, so
    // this block lies past it.
    const std::uint8_t oneMoreBlock[] = {1, 0, 3, 0, 'C', 'K', 0x03};
    xfixture::append(extraBlock, oneMoreBlock, sizeof oneMoreBlock);
    // Cutting at 18 leaves two of the four size bytes. Byte 19 is the highest of the size, so 0x40
    // there means at least 1 GiB. In the last case 0xff sets the two type bits of the first
    // deflate block to 3, a type that deflate reserves, so inflating fails at once.
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"no size", Bytes(good.begin(), good.begin() + 18), "missing size"},
        {"size below the header", changed(16, 3), "implausible"},
        {"size beyond the limit", changed(19, 0x40), "implausible"},
        {"stated size larger than the blocks", changed(16, static_cast<std::uint8_t>(good[16] + 1)),
         "states"},
        {"blocks beyond the stated size", extraBlock, "past the stated size"},
        {"missing block signature", changed(24, 'X'), "bad block"},
        {"block longer than the file", changed(23, 0x7f), "bad block"},
        {"block inflating to less than stated",
         changed(20, static_cast<std::uint8_t>(good[20] + 1)), "corrupt block"},
        {"truncated block", Bytes(good.begin(), good.end() - 1), "bad block"},
        {"corrupt deflate data", changed(26, 0xff), "corrupt block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const xfile::XReadResult result = readXFile(c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

// Cut anywhere before its last brace, a file is incomplete and must be refused
// (under the sanitizers this also shows that no cut reads past the end).
TEST(XReader, EveryTruncationBeforeTheEndFails) {
    const xfixture::DualWriter ship = xfixture::shipScene();
    const struct {
        const char* name;
        Bytes file;
        // Cuts shorter than this must fail. For text it is one less than the size, because a cut
        // that loses only the final newline still leaves a complete file.
        std::size_t mustFailBelow;
    } files[] = {
        {"text", ship.text(), ship.text().size() - 1},   // the last "}\n"
        {"binary", ship.binary(), ship.binary().size()}, // ends with a closing brace
        {"compressed", xfixture::compressMszip(ship.binaryBody(), "bzip", 200),
         xfixture::compressMszip(ship.binaryBody(), "bzip", 200).size()},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The whole file has to read first, so that the cut is the only possible cause of the
        // failures below.
        ASSERT_TRUE(readXFile(f.file).ok);
        for (std::size_t size = 0; size < f.mustFailBelow; ++size) {
            // Each cut is a vector of its own and not a view into the whole file. A read past the
            // cut then leaves the allocation, where a sanitizer can see it.
            const Bytes cut(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(readXFile(cut).ok) << "cut at " << size;
        }
    }
}

} // namespace
