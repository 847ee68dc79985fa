#pragma once
// ID3DXMesh on the OpenGL device: one X file's merged mesh (platform/xfile)
// in a vertex and an index buffer, with a CPU copy of both. The copy is what
// LockVertexBuffer hands out and what UnlockVertexBuffer uploads; it also
// rebuilds the GL buffers after a real context loss, so the mesh survives
// Reset like every object of the managed pool.
//
// DrawSubset(i) draws subset i's triangles with whatever effect pass is
// current: the layout binds by semantic to the pass's program.
#include "platform/d3dx9.h"
#include "platform/gl/gl_device.h"
#include "platform/xfile/x_mesh.h"

#include <array>

class GlMesh final : public ID3DXMesh {
  public:
    // Uploads the mesh; valid() says whether its buffers exist.
    GlMesh(GlDevice& device, xfile::XMesh mesh);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    bool valid() const { return vertexBuffer_ != 0 && indexBuffer_ != 0; }

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    DWORD GetNumVertices() override { return mesh_.vertexCount; }
    DWORD GetNumFaces() override { return mesh_.faceCount(); }
    DWORD GetFVF() override { return mesh_.fvf; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    HRESULT LockVertexBuffer(DWORD flags, void** data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT DrawSubset(DWORD attribId) override;

  private:
    static void restore(GlManagedLink& link, GlDevice& device);
    void createBuffers();

    GlManagedLink link_;
    ULONG references_ = 1;
    GlDevice& device_;
    xfile::XMesh mesh_;
    // The layout with its end marker, as bindVertexLayout reads it.
    std::array<D3DVERTEXELEMENT9, 4> declaration_{};
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    bool locked_ = false;
    bool lockedReadOnly_ = false;
};
