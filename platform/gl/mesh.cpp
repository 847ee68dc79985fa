/*
 * Holds a mesh in memory and in two GL buffers and draws it one subset at a time. The constructor
 * and a restore share the same upload, which reads from the memory copy, so edits made through a
 * lock survive a restore. Drawing first rules out empty subsets, then checks the buffers, the
 * context and the current pass, and only then binds the layout and the indices. The vertex lock is
 * exclusive and must be closed before the next one.
 */
#include "platform/gl/mesh.h"

#include <algorithm>

GlMesh::GlMesh(GlDevice& device, xfile::XMesh mesh) : device_(device), mesh_(std::move(mesh)) {
    interfaceOf(device_)->AddRef();
    // One of the four entries is reserved for the end marker, so at most three layout elements are
    // copied.
    const std::size_t count = std::min(mesh_.layout.size(), declaration_.size() - 1);
    std::copy_n(mesh_.layout.begin(), count, declaration_.begin());
    declaration_[count] = D3DDECL_END();
    link_.restore = &GlMesh::restore;
    link_.owner = this;
    createBuffers();
    registerManaged(device_, link_);
}

GlMesh::~GlMesh() {
    // The link goes first so that no restore can reach a half-destroyed mesh, and the device
    // reference goes last because deleting the buffers needs the device.
    unregisterManaged(device_, link_);
    deleteGlBuffer(device_, vertexBuffer_);
    deleteGlBuffer(device_, indexBuffer_);
    interfaceOf(device_)->Release();
}

ULONG GlMesh::Release() {
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void GlMesh::createBuffers() {
    vertexBuffer_ =
        createGlBuffer(device_, GL_ARRAY_BUFFER, mesh_.vertices.data(), mesh_.vertices.size());
    // Indices are 32 bits wide, which DrawSubset relies on for its index type and byte offset.
    indexBuffer_ = createGlBuffer(device_, GL_ELEMENT_ARRAY_BUFFER, mesh_.indices.data(),
                                  mesh_.indices.size() * sizeof(std::uint32_t));
}

// The names from the lost context are simply replaced.
void GlMesh::restore(GlManagedLink& link, GlDevice&) {
    static_cast<GlMesh*>(link.owner)->createBuffers();
}

HRESULT GlMesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (declaration == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Only the layout and its end marker are written; later entries are left as they are.
    const auto end = std::find_if(declaration_.begin(), declaration_.end(),
                                  [](const D3DVERTEXELEMENT9& e) { return e.Stream == 0xFF; });
    // The constructor always stores an end marker, so the search succeeds and end + 1 stays within
    // the array.
    std::copy(declaration_.begin(), end + 1, declaration);
    return D3D_OK;
}

HRESULT GlMesh::LockVertexBuffer(DWORD flags, void** data) {
    if (data == nullptr || locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    // Remembered for the unlock, which is not given the flags.
    lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    *data = mesh_.vertices.data();
    return D3D_OK;
}

HRESULT GlMesh::UnlockVertexBuffer() {
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    if (!lockedReadOnly_) {
        // A lock has no range, so the whole vertex array is sent even after a small edit.
        updateGlBuffer(device_, GL_ARRAY_BUFFER, vertexBuffer_, 0, mesh_.vertices.data(),
                       mesh_.vertices.size());
    }
    return D3D_OK;
}

HRESULT GlMesh::DrawSubset(DWORD attribId) {
    // An attribute without faces draws nothing, as one beyond the subsets does.
    if (attribId >= mesh_.subsets.size() || mesh_.subsets[attribId].faceCount == 0) {
        return D3D_OK;
    }
    if (!valid() || !makeCurrent(device_)) {
        return D3DERR_INVALIDCALL;
    }
    if (passProgram(device_) == 0) {
        return D3DERR_INVALIDCALL; // no effect pass to draw with
    }
    // Dropped drawing still reports success, but only after the checks above have passed.
    if (discardsDrawing(device_)) {
        return D3D_OK;
    }
    const xfile::XSubset& subset = mesh_.subsets[attribId];
    beginDraw(device_);
    if (!bindVertexLayout(device_, declaration_.data(), vertexBuffer_, 0, mesh_.vertexStride)) {
        return D3DERR_INVALIDCALL;
    }
    bindIndexBuffer(device_, indexBuffer_);
    // faceStart counts triangles, while GL wants a byte offset into the bound index buffer: face
    // 10 starts at 10 * 3 * 4 = 120. Widening to size_t first keeps the product from being
    // computed in a narrower type.
    const std::size_t firstIndexByte = std::size_t{subset.faceStart} * 3 * sizeof(std::uint32_t);
    captureIndexedDraw(GL_TRIANGLES, static_cast<GLsizei>(subset.faceCount * 3), GL_UNSIGNED_INT,
                       firstIndexByte);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(subset.faceCount * 3), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(firstIndexByte));
    return D3D_OK;
}
