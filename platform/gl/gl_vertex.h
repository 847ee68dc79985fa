#pragma once
// Vertex declarations and vertex buffers on OpenGL.
#include "platform/gl/gl_device.h"

#include <array>

class GlVertexDeclaration final : public IDirect3DVertexDeclaration9 {
  public:
    GlVertexDeclaration(GlDevice& device, const D3DVERTEXELEMENT9* elements, std::size_t count);
    ~GlVertexDeclaration();
    GlVertexDeclaration(const GlVertexDeclaration&) = delete;
    GlVertexDeclaration& operator=(const GlVertexDeclaration&) = delete;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    // The elements, D3DDECL_END() included.
    const D3DVERTEXELEMENT9* elements() const { return elements_.data(); }

  private:
    ULONG references_ = 1;
    GlDevice& device_;
    std::array<D3DVERTEXELEMENT9, MAX_FVF_DECL_SIZE> elements_{};
};

class GlVertexBuffer final : public IDirect3DVertexBuffer9 {
  public:
    GlVertexBuffer(GlDevice& device, UINT length);
    ~GlVertexBuffer();
    GlVertexBuffer(const GlVertexBuffer&) = delete;
    GlVertexBuffer& operator=(const GlVertexBuffer&) = delete;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    bool valid() const { return name_ != 0; }
    GLuint name() const { return name_; }
    UINT length() const { return static_cast<UINT>(contents_.size()); }

  private:
    static void restore(GlManagedLink& link, GlDevice& device);

    GlManagedLink link_;
    ULONG references_ = 1;
    GlDevice& device_;
    GLuint name_ = 0;
    std::vector<std::uint8_t> contents_; // the managed copy
    bool locked_ = false;
    bool lockedReadOnly_ = false;
    UINT lockOffset_ = 0, lockSize_ = 0;
};

// Elements up to and including D3DDECL_END(), or 0 when there is no end
// marker within MAX_FVF_DECL_SIZE entries.
std::size_t declarationLength(const D3DVERTEXELEMENT9* elements);
// True when every element (before the end marker) is in stream 0 with a type
// the layer draws.
bool validElements(const D3DVERTEXELEMENT9* elements, std::size_t count);
// The bytes of a vertex that a draw reads, counted from the vertex's start.
UINT vertexExtent(const D3DVERTEXELEMENT9* elements);
