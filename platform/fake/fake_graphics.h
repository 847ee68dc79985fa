#pragma once
// Test-facing side of the recording graphics fake: platform/d3d9.h and
// platform/d3dx9.h without a GPU. Link vantorel_fake in place of vantorel_gl.
//
// Every call is written to the shared call log (call_log.h) as one line,
// "object.Method(arguments)", where object is the fake's name for the object:
// "direct3D", "device", "font", an effect, texture or mesh by its file's stem
// ("parallax_normal_mapping", "floor_color_map", "bigship1"), a created
// texture as "texture2x2#1", buffers as "vertexBuffer#1", "declaration#1",
// "errors", "materials", a surface as "<texture>.level0". Free functions log
// under their own name. Every call's result can be scripted through
// fake::scriptResult with "Method" or "object.Method".
//
// Everything that is not scripted succeeds. The state below decides the
// answers that are data rather than results (display mode, multisample
// levels, caps, files, meshes, pitches). resetGraphics() restores it, clears
// the log and the scripts; it does not destroy objects still held.
#include "platform/d3dx9.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake {

// The answer of CheckDeviceMultiSampleType for one format and type.
struct MultisampleAnswer {
    HRESULT result = D3D_OK;
    DWORD qualityLevels = 1;
};

// One material of a scripted mesh; no texture file when textureFile is empty.
struct MeshMaterial {
    D3DMATERIAL9 material;
    std::optional<std::string> textureFile;
};

// What D3DXLoadMeshFromXA returns for one path.
struct MeshScript {
    DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    std::vector<D3DVERTEXELEMENT9> declaration; // without the end marker
    DWORD vertexCount = 0;
    std::vector<float> vertexData; // vertexCount * stride / 4 floats
    std::vector<MeshMaterial> materials;
    bool returnMaterialsBuffer = true; // false: no buffer even with materials
};

struct GraphicsState {
    bool direct3DAvailable = true;
    D3DDISPLAYMODE displayMode{1920, 1080, 60, D3DFMT_X8R8G8B8};
    // Missing entries answer D3DERR_NOTAVAILABLE with 0 levels. By default both
    // formats the program asks for support 4 samples with one quality level.
    std::map<std::pair<D3DFORMAT, D3DMULTISAMPLE_TYPE>, MultisampleAnswer> multisample{
        {{D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES}, {D3D_OK, 1}},
        {{D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES}, {D3D_OK, 1}}};
    D3DCAPS9 caps{D3DDEVTYPE_HAL, 0, D3DPRASTERCAPS_ANISOTROPY, 16, 8192, 8192};
    HRESULT cooperativeLevel = D3D_OK;
    std::set<std::string> missingFiles; // textures, effects and meshes that fail to load
    std::map<std::string, std::string> effectErrors;   // path: compiler text, creation fails
    std::map<std::string, std::string> effectWarnings; // path: text, creation succeeds
    std::set<std::string> missingTechniques;           // names no effect offers
    UINT passCount = 1;
    INT surfacePitch = 0;                     // 0: rows tightly packed (width * 4 bytes)
    std::map<std::string, MeshScript> meshes; // D3DXLoadMeshFromXA fails for other paths
};

GraphicsState& graphicsState();
void resetGraphics();

// One effect parameter call, with its values as sent.
struct EffectParameterCall {
    std::string effect;        // the effect's log name
    std::string method;        // SetMatrix, SetValue, SetFloat, SetTexture
    std::string parameter;     // the parameter's name
    std::vector<float> values; // SetMatrix: 16, SetValue: bytes / 4, SetFloat: 1
    UINT bytes = 0;            // SetValue's byte count
    std::string texture;       // SetTexture: the texture's log name or "null"
};
const std::vector<EffectParameterCall>& effectParameterCalls();
void clearEffectParameterCalls();

// The log name of a fake graphics object, "null" for nullptr, "?" for anything else.
std::string nameOf(const void* object);
// Names of the objects alive now (created and not yet released to zero),
// surfaces included while a GetSurfaceLevel reference is held; sorted.
std::vector<std::string> liveObjects();
// Misuse the fake noticed: draws outside a scene, passes outside Begin/End,
// locks without unlocks, Reset with effects or fonts not told of the loss,
// writes outside locked memory. Tests expect it to stay empty.
const std::vector<std::string>& misuse();

// Contents of resources, for checking what the program wrote.
std::vector<unsigned char> vertexBufferBytes(IDirect3DVertexBuffer9* buffer);
std::vector<float> meshVertexData(ID3DXMesh* mesh);
struct SurfaceContents {
    INT pitch = 0;
    UINT rows = 0;
    std::vector<unsigned char> bytes; // pitch * rows
    bool guardIntact = true;          // nothing written past the last row
};
SurfaceContents surfaceContents(IDirect3DTexture9* texture, UINT level);
std::vector<D3DVERTEXELEMENT9> declarationElements(IDirect3DVertexDeclaration9* declaration);

// The present parameters of the last successful CreateDevice or Reset.
const D3DPRESENT_PARAMETERS& lastPresentParameters();

// The font's arguments at creation and what it drew last.
struct FontCreation {
    INT height = 0;
    UINT width = 0, weight = 0, mipLevels = 0;
    BOOL italic = FALSE;
    DWORD charSet = 0, outputPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName;
};
const FontCreation& lastFontCreation();
struct DrawnText {
    std::string text;
    INT count = 0;
    RECT rect;
    DWORD format = 0;
    D3DCOLOR color = 0;
    bool drawn = false;
};
const DrawnText& lastDrawnText();

} // namespace fake
