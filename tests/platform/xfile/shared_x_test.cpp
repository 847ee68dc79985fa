// The X reader on real files made elsewhere (../shared/testdata/x): the well
// formed ones read to what assimp reads from them, the malformed ones fail.
//
// assimp's conventions, accounted for here: with ConvertToLeftHanded its
// positions, normals, texture coordinates and winding come back as the file
// states them (its own right-handed conversion undone), PreTransformVertices
// applies the frame transforms (normals by the inverse transpose, normalised),
// every face corner is a vertex of its own, polygons stay polygons, and a
// doubled backslash in a texture name comes back as one.
#include "platform/xfile/x_reader.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The macro has to expand to a string literal, because it is joined to the rest of the path by
// literal concatenation.
const std::filesystem::path sharedFolder = VANTOREL_SOURCE_ROOT "/../shared/testdata/x";

// A file that cannot be opened gives an empty vector, not an error, so a wrong path shows up only
// in what the reader makes of no bytes.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would run on.
#define SKIP_WITHOUT_SHARED_DATA()                                                                 \
    if (!std::filesystem::is_directory(sharedFolder)) {                                            \
        GTEST_SKIP() << "no shared test data at " << sharedFolder                                  \
                     << "; skipping the real X files";                                             \
    }

// One corner: position, normal, texture coordinate.
using Corner = std::array<float, 8>;

// Everything defaults to zero or empty, so a reader that finds no material and one that lacks a
// single property both leave comparable values.
struct MaterialKey {
    std::array<float, 4> diffuse{};
    std::array<float, 3> specular{}, emissive{};
    float power = 0;
    std::string texture;
};

// Corners hold their values rather than indices, so two readers that share or order vertices
// differently can still be compared.
struct Triangle {
    std::array<Corner, 3> corners;
    MaterialKey material;
};

// The same triangle whichever corner a reader lists first (winding kept).
void rotateSmallestFirst(Triangle& t) {
    // Rotating, unlike sorting, keeps the cyclic order: with a the smallest, (b, c, a) becomes (a,
    // b, c), while the mirrored (c, b, a) becomes (a, c, b) and still counts as different.
    const auto smallest = std::min_element(t.corners.begin(), t.corners.end());
    std::rotate(t.corners.begin(), smallest, t.corners.end());
}

// Rounds to whole thousandths, so 0.70711 and 0.70708 both become 707 and small float differences
// between the readers mostly vanish.
long quantised(float v) {
    return std::lround(v * 1000.0f);
}

// Orders triangles by their quantised corner values alone. Materials play no part, so triangles
// with equal geometry count as equivalent and a stable sort leaves them in the order their reader
// gave.
bool sortsBefore(const Triangle& a, const Triangle& b) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 8; ++i) {
            const long qa = quantised(a.corners[c][i]), qb = quantised(b.corners[c][i]);
            if (qa != qb) {
                return qa < qb;
            }
        }
    }
    // Equal triangles must give false both ways round, as the standard sorts require of a
    // comparison.
    return false;
}

std::string withSingleBackslashes(std::string name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        out += name[i];
        // Emits the first backslash of a pair and steps over the second, so four in a row become
        // two; a single one, even at the end of the name, is kept.
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\') {
            ++i;
        }
    }
    return out;
}

// Unrolls the indexed mesh into separate triangles, subset by subset, in the form assimpTriangles
// also produces.
std::vector<Triangle> ourTriangles(const xfile::XMesh& mesh) {
    std::vector<Triangle> out;
    auto corner = [&](std::uint32_t vertex) {
        Corner c{};
        // The index is widened to size_t before it is multiplied by the stride, so the byte offset
        // is not computed in 32 bits.
        const std::uint8_t* at = mesh.vertices.data() + std::size_t{vertex} * mesh.vertexStride;
        std::memcpy(c.data(), at, 12);
        if (mesh.hasNormals) {
            std::memcpy(c.data() + 3, at + 12, 12);
        }
        // Texture coordinates follow whatever precedes them: at byte 24 after a position and a
        // normal, at byte 12 after a position alone.
        if (mesh.hasTextureCoordinates) {
            std::memcpy(c.data() + 6, at + (mesh.hasNormals ? 24 : 12), 8);
        }
        return c;
    };
    for (std::size_t s = 0; s < mesh.subsets.size(); ++s) {
        MaterialKey key;
        // A subset's number is also its material's index. Without materials the key stays at its
        // defaults, which is what assimpTriangles uses for such a file.
        if (s < mesh.materials.size()) {
            const D3DMATERIAL9& m = mesh.materials[s].colors;
            key.diffuse = {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a};
            key.specular = {m.Specular.r, m.Specular.g, m.Specular.b};
            key.emissive = {m.Emissive.r, m.Emissive.g, m.Emissive.b};
            key.power = m.Power;
            key.texture = withSingleBackslashes(mesh.materials[s].textureFilename.value_or(""));
        }
        const xfile::XSubset& subset = mesh.subsets[s];
        // Subsets count in triangles, not indices, hence the factor of three: face 4 uses indices
        // 12, 13 and 14.
        for (std::uint32_t f = subset.faceStart; f < subset.faceStart + subset.faceCount; ++f) {
            Triangle t{{corner(mesh.indices[3 * f]), corner(mesh.indices[3 * f + 1]),
                        corner(mesh.indices[3 * f + 2])},
                       key};
            rotateSmallestFirst(t);
            out.push_back(t);
        }
    }
    return out;
}

// Each property is taken only if assimp has it; otherwise the key keeps its zero or empty default.
MaterialKey assimpMaterial(const aiMaterial* m) {
    MaterialKey key;
    aiColor4D color;
    if (aiGetMaterialColor(m, AI_MATKEY_COLOR_DIFFUSE, &color) == AI_SUCCESS) {
        key.diffuse = {color.r, color.g, color.b, color.a};
    }
    if (aiGetMaterialColor(m, AI_MATKEY_COLOR_SPECULAR, &color) == AI_SUCCESS) {
        key.specular = {color.r, color.g, color.b};
    }
    if (aiGetMaterialColor(m, AI_MATKEY_COLOR_EMISSIVE, &color) == AI_SUCCESS) {
        key.emissive = {color.r, color.g, color.b};
    }
    aiGetMaterialFloatArray(m, AI_MATKEY_SHININESS, &key.power, nullptr);
    aiString path;
    if (aiGetMaterialTexture(m, aiTextureType_DIFFUSE, 0, &path, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) == AI_SUCCESS) {
        key.texture = path.C_Str();
    }
    return key;
}

// assimp's faces fanned as ours are; with no materials in the file assimp
// invents a default one, which our record does not have.
std::vector<Triangle> assimpTriangles(const aiScene* scene, bool fileHasMaterials) {
    std::vector<Triangle> out;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        // Each assimp mesh has exactly one material, so one key serves all its faces.
        const MaterialKey key = fileHasMaterials
                                    ? assimpMaterial(scene->mMaterials[mesh->mMaterialIndex])
                                    : MaterialKey{};
        // Fills the same eight slots as the corner lambda in ourTriangles, with zeros where the
        // mesh has no normals or texture coordinates.
        auto corner = [&](unsigned v) {
            Corner c{};
            c[0] = mesh->mVertices[v].x, c[1] = mesh->mVertices[v].y, c[2] = mesh->mVertices[v].z;
            if (mesh->HasNormals()) {
                c[3] = mesh->mNormals[v].x, c[4] = mesh->mNormals[v].y, c[5] = mesh->mNormals[v].z;
            }
            if (mesh->HasTextureCoords(0)) {
                c[6] = mesh->mTextureCoords[0][v].x, c[7] = mesh->mTextureCoords[0][v].y;
            }
            return c;
        };
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Fans the polygon around its first corner: a quad gives (0, 1, 2) and (0, 2, 3).
            // Points and lines, with fewer than three indices, give nothing.
            for (unsigned i = 1; i + 1 < face.mNumIndices; ++i) {
                Triangle t{{corner(face.mIndices[0]), corner(face.mIndices[i]),
                            corner(face.mIndices[i + 1])},
                           key};
                rotateSmallestFirst(t);
                out.push_back(t);
            }
        }
    }
    return out;
}

// Counts the different corners after quantising, with red diffuse, power and texture name standing
// in for the material. It shows whether both readers keep the same corners apart, however often
// each one repeats them.
std::size_t distinctCorners(const std::vector<Triangle>& triangles) {
    std::set<std::vector<long>> distinct;
    for (const Triangle& t : triangles) {
        for (const Corner& c : t.corners) {
            std::vector<long> key;
            for (float v : c) {
                key.push_back(quantised(v));
            }
            key.push_back(quantised(t.material.diffuse[0]));
            key.push_back(quantised(t.material.power));
            // The name goes last because its length varies; the numbers before it keep fixed
            // places in the key.
            key.insert(key.end(), t.material.texture.begin(), t.material.texture.end());
            distinct.insert(key);
        }
    }
    return distinct.size();
}

// The ASSERT macros leave only this function on failure, so the caller has to check for a fatal
// failure itself to stop its loop.
void expectSameTriangle(const Triangle& ours, const Triangle& theirs) {
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 8; ++i) {
            // Geometry gets an absolute tolerance because both sides have computed transforms and
            // normals; the material values below are held to a few units in the last place.
            ASSERT_NEAR(ours.corners[c][i], theirs.corners[c][i], 2e-4f)
                << "corner " << c << " value " << i;
        }
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_FLOAT_EQ(ours.material.diffuse[i], theirs.material.diffuse[i]);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_FLOAT_EQ(ours.material.specular[i], theirs.material.specular[i]);
        ASSERT_FLOAT_EQ(ours.material.emissive[i], theirs.material.emissive[i]);
    }
    ASSERT_FLOAT_EQ(ours.material.power, theirs.material.power);
    ASSERT_EQ(ours.material.texture, theirs.material.texture);
}

// Ours and assimp's reading of one file, triangle by triangle.
void expectSameAsAssimp(const std::filesystem::path& path, const xfile::XMesh& ours) {
    const aiScene* scene =
        aiImportFile(path.c_str(), aiProcess_ConvertToLeftHanded | aiProcess_PreTransformVertices);
    ASSERT_NE(scene, nullptr) << aiGetErrorString();
    // Both lists own their data, texture names included, so the scene can be released before
    // anything is compared and a failed assertion below does not leak it.
    std::vector<Triangle> mine = ourTriangles(ours);
    std::vector<Triangle> theirs = assimpTriangles(scene, !ours.materials.empty());
    aiReleaseImport(scene);

    // This has to stop the test on a mismatch, since the loop below indexes both lists by the size
    // of one.
    ASSERT_EQ(mine.size(), theirs.size());
    EXPECT_EQ(distinctCorners(mine), distinctCorners(theirs));
    // Corners that differ cannot share a vertex, so the mesh needs at least this many; it may hold
    // more, as duplicates are allowed.
    EXPECT_LE(distinctCorners(mine), ours.vertexCount);
    // The two readers may list triangles in different orders, so both lists are sorted alike
    // before they are paired by position.
    std::stable_sort(mine.begin(), mine.end(), sortsBefore);
    std::stable_sort(theirs.begin(), theirs.end(), sortsBefore);
    for (std::size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE("triangle " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(expectSameTriangle(mine[i], theirs[i]));
    }
}

// The counts in the table are checked apart from assimp, so a mistake shared by both readers would
// still show up here.
TEST(SharedXFiles, WellFormedFilesReadAsAssimpReadsThem) {
    SKIP_WITHOUT_SHARED_DATA();
    const struct {
        const char* file;
        std::uint32_t faces; // triangles, from the file
        std::size_t materials;
    } files[] = {
        {"test.x", 12, 1},
        {"test_cube_text.x", 12, 1},
        {"test_cube_binary.x", 12, 1},
        {"test_cube_compressed.x", 12, 1},
        {"fromtruespace_bin32.x", 6656, 1},
        {"kwxport_test_cubewithvcolors.x", 12, 3},
        {"anim_test.x", 840, 1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const std::filesystem::path path = sharedFolder / f.file;
        const xfile::XReadResult ours = xfile::readXFile(fileBytes(path));
        ASSERT_TRUE(ours.ok) << ours.error;
        EXPECT_EQ(ours.mesh.faceCount(), f.faces);
        EXPECT_EQ(ours.mesh.materials.size(), f.materials);
        expectSameAsAssimp(path, ours.mesh);
    }
}

// The program's own model, made by its generator, reads the same way.
TEST(SharedXFiles, TheShipModelReadsAsAssimpReadsIt) {
    // There is no skip here: the model lies under the source root itself, not in the shared
    // folder.
    const std::filesystem::path path = VANTOREL_SOURCE_ROOT "/Content/Models/bigship1.x";
    const xfile::XReadResult ours = xfile::readXFile(fileBytes(path));
    ASSERT_TRUE(ours.ok) << ours.error;
    // These two make sure the comparison covers something: with no materials, assimpTriangles
    // would use empty keys and the material checks would pass trivially.
    EXPECT_TRUE(ours.mesh.hasNormals);
    EXPECT_FALSE(ours.mesh.materials.empty());
    expectSameAsAssimp(path, ours.mesh);
}

// The comparison with assimp collapses doubled backslashes, so it cannot tell whether our reader
// kept them. Here the raw names are checked: the literal below stands for a dot, two backslashes
// and test.png.
TEST(SharedXFiles, TextureNamesAreKeptAsTheFileStoresThem) {
    SKIP_WITHOUT_SHARED_DATA();
    const xfile::XReadResult test = xfile::readXFile(fileBytes(sharedFolder / "test.x"));
    ASSERT_TRUE(test.ok) << test.error;
    EXPECT_EQ(test.mesh.materials.at(0).textureFilename,
              std::optional<std::string>(".\\\\test.png"));
    const xfile::XReadResult kw =
        xfile::readXFile(fileBytes(sharedFolder / "kwxport_test_cubewithvcolors.x"));
    ASSERT_TRUE(kw.ok) << kw.error;
    EXPECT_EQ(
        kw.mesh.materials.at(1).textureFilename,
        std::optional<std::string>(
            "C:\\\\code\\\\sourceforge\\\\kwxport\\\\trunkMerged\\\\test\\\\data\\\\top.tga"));
}

// The message is checked as well as the failure, so a file refused for some other reason does not
// pass. It is searched for as a substring, which leaves the reader free to add details around it.
TEST(SharedXFiles, MalformedFilesFailCleanly) {
    SKIP_WITHOUT_SHARED_DATA();
    const struct {
        const char* file;
        const char* message;
    } files[] = {
        {"malformed_skinweights_oob.x", "skin weight vertex 1000000 out of range"},
        {"OV_GetNextToken", "corrupt block"},
        {"test.png", "not an X file"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const xfile::XReadResult result = xfile::readXFile(fileBytes(sharedFolder / f.file));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(f.message), std::string::npos) << result.error;
    }
}

} // namespace
