#pragma once
// The utility services on top of the device, under the D3DX 9 names the program
// calls: effects from our effect files (Content/Shaders/README.md), textures from
// DDS, PNG, JPEG, BMP and TGA files, meshes from X files, and a font.
// Implemented in platform/gl/ and by the recording fake in platform/fake/.
#include "platform/d3d9.h"
#include "platform/math/math_types.h"

using D3DXHANDLE = const char*; // a parameter or technique is addressed by its name

inline constexpr HRESULT D3DXERR_INVALIDDATA = resultCode(0x88760B59u);

inline constexpr DWORD D3DXFX_NOT_CLONEABLE = 0x00000800;
inline constexpr DWORD D3DXSHADER_NO_PRESHADER = 0x00000100;
inline constexpr DWORD D3DXMESH_MANAGED = 0x00000220;
inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

// Font creation and drawing
inline constexpr UINT FW_NORMAL = 400;
inline constexpr UINT FW_BOLD = 700;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD ANTIALIASED_QUALITY = 4;
inline constexpr DWORD CLEARTYPE_QUALITY = 5;
inline constexpr DWORD DEFAULT_PITCH = 0;
inline constexpr DWORD FF_DONTCARE = 0;
inline constexpr DWORD DT_TOP = 0x00000000;
inline constexpr DWORD DT_LEFT = 0x00000000;
inline constexpr DWORD DT_EXPANDTABS = 0x00000040;
inline constexpr DWORD DT_NOCLIP = 0x00000100;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};
class ID3DXInclude;
class ID3DXEffectPool;
class ID3DXSprite;

// A block of bytes handed out by the layer (compiler messages, materials).
class ID3DXBuffer : public IUnknown {
  public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

class ID3DXEffect : public IUnknown {
  public:
    // The handle of the named technique, or nullptr when the effect has none.
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    // Accepts a handle from GetTechniqueByName or a technique's name.
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual HRESULT Begin(UINT* passCount, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Applies parameter changes made inside a pass.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    // Setting a parameter the effect does not declare does nothing and fails.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

class ID3DXMesh : public IUnknown {
  public:
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetFVF() = 0;
    // Fills up to MAX_FVF_DECL_SIZE elements, the last one D3DDECL_END().
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    // Draws the faces of material attribId with the device's current state.
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
};

class ID3DXFont : public IUnknown {
  public:
    // Returns the height of the drawn text in pixels, 0 on failure.
    virtual INT DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect,
                          DWORD format, D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// One material of a mesh; pTextureFilename is nullptr where it names no file.
struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    char* pTextureFilename;
};

HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                        UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                        DWORD quality, DWORD pitchAndFamily, const char* faceName,
                        ID3DXFont** font);

// On failure *compilationErrors, when asked for, may hold zero-terminated text,
// "path(line): message" per line.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* path,
                                  const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                  ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors);

// Size, mip chain and format from the file (missing levels generated); managed pool.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* path,
                                   IDirect3DTexture9** texture);

// mipLevels 0 makes a full chain.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// *materials holds *materialCount D3DXMATERIAL records (nullptr when there are
// none); subset i of the mesh uses material i.
HRESULT D3DXLoadMeshFromXA(const char* path, DWORD options, IDirect3DDevice9* device,
                           ID3DXBuffer** adjacency, ID3DXBuffer** materials,
                           ID3DXBuffer** effectInstances, DWORD* materialCount, ID3DXMesh** mesh);

// Bytes per vertex of a flexible vertex format.
UINT D3DXGetFVFVertexSize(DWORD fvf);
