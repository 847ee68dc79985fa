// Vertex declarations, vertex buffers and the vertex layout of a draw.
#include "platform/gl/gl_vertex.h"
#include "platform/gl/gl_device_state.h"
#include "platform/gl/gl_target.h"

#include <algorithm>
#include <cstring>

namespace {

// A size of 0 marks a type that cannot be drawn, which validElements tests for.
struct AttributeFormat {
    GLint size = 0; // components, or d3dColorAttributeSize() for D3DCOLOR
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    UINT bytes = 0;
};

// What the layer draws of each declaration type; size 0 for the others.
AttributeFormat formatOf(BYTE type) {
    // Normalization decides what the shader sees: a byte of 255 arrives as 1.0 from D3DCOLOR but
    // as 255.0 from UBYTE4.
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        return {1, GL_FLOAT, GL_FALSE, 4};
    case D3DDECLTYPE_FLOAT2:
        return {2, GL_FLOAT, GL_FALSE, 8};
    case D3DDECLTYPE_FLOAT3:
        return {3, GL_FLOAT, GL_FALSE, 12};
    case D3DDECLTYPE_FLOAT4:
        return {4, GL_FLOAT, GL_FALSE, 16};
    case D3DDECLTYPE_D3DCOLOR:
        return {d3dColorAttributeSize(), GL_UNSIGNED_BYTE, GL_TRUE, 4};
    case D3DDECLTYPE_UBYTE4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
    default:
        return {};
    }
}

// D3DDECL_END() is recognised by its stream number alone; its other fields are not looked at.
bool isEnd(const D3DVERTEXELEMENT9& e) {
    return e.Stream == 0xFF;
}

} // namespace

// These numbers must match the input locations of the programs drawn with. Colors 0 and 1 take 3
// and 4, texture coordinates 0 to 7 take 8 to 15, and 7 stays free. A result of -1 means the
// element feeds no input: bindVertexLayout skips it and vertexExtent does not count it.
int attributeLocation(BYTE usage, BYTE usageIndex) {
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
        return usageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? 1 : -1;
    case D3DDECLUSAGE_NORMAL:
        return usageIndex == 0 ? 2 : -1;
    case D3DDECLUSAGE_COLOR:
        return usageIndex <= 1 ? 3 + usageIndex : -1;
    case D3DDECLUSAGE_TANGENT:
        return usageIndex == 0 ? 5 : -1;
    case D3DDECLUSAGE_BINORMAL:
        return usageIndex == 0 ? 6 : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return usageIndex <= 7 ? 8 + usageIndex : -1;
    default:
        return -1;
    }
}

// The search is bounded, so an array without an end marker is not followed past MAX_FVF_DECL_SIZE
// entries. The end marker is counted: two elements and the marker give 3.
std::size_t declarationLength(const D3DVERTEXELEMENT9* elements) {
    for (std::size_t i = 0; i < MAX_FVF_DECL_SIZE; ++i) {
        if (isEnd(elements[i])) {
            return i + 1;
        }
    }
    return 0;
}

// Largest byte a vertex reads, past its start, over stream 0's elements.
UINT vertexExtent(const D3DVERTEXELEMENT9* elements) {
    // The loop stops only at the end marker, so the declaration must have one. A FLOAT3 position
    // at offset 0 and a FLOAT2 texture coordinate at offset 24 give max(0 + 12, 24 + 8) = 32.
    UINT extent = 0;
    for (const D3DVERTEXELEMENT9* e = elements; !isEnd(*e); ++e) {
        if (e->Stream == 0 && attributeLocation(e->Usage, e->UsageIndex) >= 0) {
            extent = std::max<UINT>(extent, e->Offset + formatOf(e->Type).bytes);
        }
    }
    return extent;
}

// count includes the end marker, hence the loop to count - 1. A usage without an attribute
// location still passes here, and a count of 0 passes too, so callers test for that themselves.
bool validElements(const D3DVERTEXELEMENT9* elements, std::size_t count) {
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (elements[i].Stream != 0 || formatOf(elements[i].Type).size == 0 ||
            elements[i].Method != D3DDECLMETHOD_DEFAULT) {
            return false;
        }
    }
    return true;
}

GlVertexDeclaration::GlVertexDeclaration(GlDevice& device, const D3DVERTEXELEMENT9* elements,
                                         std::size_t count)
    : device_(device) {
    // The array has MAX_FVF_DECL_SIZE entries and count is not checked here, so it must be a
    // length that declarationLength returned.
    std::copy_n(elements, count, elements_.begin());
    // The object holds a reference to the device, which keeps device_ valid until the destructor
    // gives it back.
    interfaceOf(device_)->AddRef();
}

GlVertexDeclaration::~GlVertexDeclaration() {
    device_.forget(this);
    // This comes last because it may drop the final reference to the device, which forget still
    // needs.
    interfaceOf(device_)->Release();
}

ULONG GlVertexDeclaration::Release() {
    // The count is kept in a local because references_ no longer exists once the object is
    // deleted.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// The contents start as zeros and are uploaded as such, so the copy and the GL buffer agree from
// the start. The link is filled in before it is registered, since a restore goes through both of
// its fields. If no buffer can be created, name_ stays 0 and valid() is false.
GlVertexBuffer::GlVertexBuffer(GlDevice& device, UINT length) : device_(device), contents_(length) {
    interfaceOf(device_)->AddRef();
    link_.restore = &GlVertexBuffer::restore;
    link_.owner = this;
    name_ = createGlBuffer(device_, GL_ARRAY_BUFFER, contents_.data(), contents_.size());
    registerManaged(device_, link_);
}

GlVertexBuffer::~GlVertexBuffer() {
    // Unregistering first takes the object off the restore list before it is torn down; the device
    // reference goes last because the other steps use the device.
    unregisterManaged(device_, link_);
    device_.forget(this);
    deleteGlBuffer(device_, name_);
    interfaceOf(device_)->Release();
}

ULONG GlVertexBuffer::Release() {
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

// A static function fits the link's plain pointer, and owner leads back to the object. The old
// name is overwritten, not deleted, because it belonged to the lost context.
void GlVertexBuffer::restore(GlManagedLink& link, GlDevice& device) {
    auto* self = static_cast<GlVertexBuffer*>(link.owner);
    self->name_ =
        createGlBuffer(device, GL_ARRAY_BUFFER, self->contents_.data(), self->contents_.size());
}

HRESULT GlVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    // Only one lock can be open at a time. An offset equal to the length is accepted and leaves 0
    // bytes available; ruling out larger ones keeps the subtraction below from wrapping.
    if (data == nullptr || locked_ || offset > contents_.size()) {
        return D3DERR_INVALIDCALL;
    }
    const UINT available = static_cast<UINT>(contents_.size()) - offset;
    // A size of 0 means the rest of the buffer: with 100 bytes and offset 40 it becomes 60, while
    // an explicit 61 is refused.
    if (size == 0) {
        size = available;
    }
    if (size > available) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = true;
    lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    lockOffset_ = offset;
    lockSize_ = size;
    *data = contents_.data() + offset;
    return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock() {
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    // Only the locked range is sent, and a read-only lock sends nothing, so writes made under one
    // would not reach GL.
    if (!lockedReadOnly_ && lockSize_ > 0) {
        updateGlBuffer(device_, GL_ARRAY_BUFFER, name_, lockOffset_, contents_.data() + lockOffset_,
                       lockSize_);
    }
    return D3D_OK;
}

// Returns 0 when the context cannot be made current, which the owners report through valid(). The
// new buffer stays bound, and binding through the helpers keeps the shadow in step with GL.
GLuint createGlBuffer(GlDevice& device, GLenum target, const void* data, std::size_t bytes) {
    if (!makeCurrent(device)) {
        return 0;
    }
    const GLuint name = genGlName(GlObjectKind::Buffer);
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        bindIndexBuffer(device, name);
    } else {
        bindArrayBuffer(device, name);
    }
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return name;
}

void updateGlBuffer(GlDevice& device, GLenum target, GLuint buffer, std::size_t offset,
                    const void* data, std::size_t bytes) {
    // Skipping the upload loses nothing for the owners here: their memory copy already has the
    // bytes, and a restore uploads it whole.
    if (buffer == 0 || !makeCurrent(device)) {
        return;
    }
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        bindIndexBuffer(device, buffer);
    } else {
        bindArrayBuffer(device, buffer);
    }
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    if (data != nullptr) {
        captureBufferWrite(buffer, offset, data, bytes);
    }
}

void deleteGlBuffer(GlDevice& device, GLuint buffer) {
    if (buffer == 0 || !makeCurrent(device)) {
        return;
    }
    // GL may hand a deleted name out again. A shadow that still held it would make the new buffer
    // look already bound or already specified, and the needed GL call would be skipped. Every
    // record of the name is therefore made unknown first.
    GlStateShadow& s = device.shadow;
    if (s.arrayBuffer == buffer) {
        s.arrayBuffer = unknownName;
    }
    if (s.elementBuffer == buffer) {
        s.elementBuffer = unknownName;
    }
    if (s.layoutBuffer == buffer) {
        s.layoutKnown = false;
    }
    for (GlAttributeShadow& attribute : s.attributes) {
        if (attribute.buffer == buffer) {
            attribute.known = false;
        }
    }
    deleteGlNames(GlObjectKind::Buffer, &buffer, 1);
}

void bindArrayBuffer(GlDevice& device, GLuint buffer) {
    // The skip is correct only while the shadow matches GL, so array buffer binds must go through
    // here or update the shadow too.
    if (device.shadow.arrayBuffer == buffer) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    device.shadow.arrayBuffer = buffer;
    ++device.frameCounts.bufferBinds;
}

void bindVertexArray(GlDevice& device, GLuint vertexArray) {
    if (device.shadow.vertexArray == vertexArray) {
        return;
    }
    glBindVertexArray(vertexArray);
    device.shadow.vertexArray = vertexArray;
    ++device.frameCounts.vertexArrayBinds;
}

namespace {

// One attribute of the device's vertex array, specified only where it differs.
void setAttribute(GlDevice& device, GLuint location, const GlAttributeShadow& wanted) {
    GlAttributeShadow& known = device.shadow.attributes[location];
    if (!known.known || known.buffer != wanted.buffer || known.size != wanted.size ||
        known.type != wanted.type || known.normalized != wanted.normalized ||
        known.stride != wanted.stride || known.offset != wanted.offset) {
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the bind has to come first.
        bindArrayBuffer(device, wanted.buffer);
        glVertexAttribPointer(location, wanted.size, wanted.type, wanted.normalized, wanted.stride,
                              reinterpret_cast<const void*>(wanted.offset));
        ++device.frameCounts.attributeChanges;
    }
    if (!known.enabledKnown || !known.enabled) {
        glEnableVertexAttribArray(location);
        ++device.frameCounts.attributeChanges;
    }
    // Copying wanted also overwrites the known and enabled flags, so they are set after it.
    known = wanted;
    known.known = true;
    known.enabledKnown = true;
    known.enabled = true;
}

void disableAttribute(GlDevice& device, GLuint location) {
    GlAttributeShadow& known = device.shadow.attributes[location];
    // An attribute whose state is unknown is disabled explicitly. Left enabled from an earlier
    // layout, it could read from a buffer this draw has nothing to do with.
    if (known.enabledKnown && !known.enabled) {
        return;
    }
    glDisableVertexAttribArray(location);
    ++device.frameCounts.attributeChanges;
    // The pointer stays GL's state while the attribute is off.
    known.enabledKnown = true;
    known.enabled = false;
}

// The comparison includes the end marker, so a layout that merely begins with the same elements
// does not match. For two elements and the marker, three entries are compared, and a stored third
// element differs from the marker.
bool sameLayout(const GlStateShadow& s, const D3DVERTEXELEMENT9* elements, std::size_t count,
                GLuint buffer, std::size_t offset, UINT stride) {
    return s.layoutKnown && s.layoutBuffer == buffer && s.layoutOffset == offset &&
           s.layoutStride == stride &&
           std::memcmp(s.layout.data(), elements, count * sizeof(D3DVERTEXELEMENT9)) == 0;
}

} // namespace

void bindIndexBuffer(GlDevice& device, GLuint buffer) {
    // The index buffer binding is part of the vertex array's state, so the device's own array must
    // be bound before the shadowed value means anything.
    bindVertexArray(device, device.vertexArray);
    if (device.shadow.elementBuffer == buffer) {
        return;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    device.shadow.elementBuffer = buffer;
    ++device.frameCounts.bufferBinds;
}

bool bindVertexLayout(GlDevice& device, const D3DVERTEXELEMENT9* elements, GLuint buffer,
                      std::size_t offset, UINT stride) {
    // A null declaration counts as length 0 and is refused, like one without an end marker, before
    // any GL state changes.
    const std::size_t count = elements ? declarationLength(elements) : 0;
    if (count == 0 || !validElements(elements, count)) {
        return false;
    }
    bindVertexArray(device, device.vertexArray);
    GlStateShadow& s = device.shadow;
    if (sameLayout(s, elements, count, buffer, offset, stride)) {
        return true;
    }
    bool used[attributeLocationCount] = {};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        const int location = attributeLocation(e.Usage, e.UsageIndex);
        // When two elements map to one location, the first wins.
        if (location < 0 || used[location]) {
            continue;
        }
        const AttributeFormat f = formatOf(e.Type);
        used[location] = true;
        GlAttributeShadow wanted;
        wanted.buffer = buffer;
        wanted.size = f.size;
        wanted.type = f.type;
        wanted.normalized = f.normalized;
        wanted.stride = static_cast<GLsizei>(stride);
        // The draw's start in the buffer is folded into the pointer: offset 64 and an element at
        // 12 give 76. A different start therefore counts as a different layout.
        wanted.offset = offset + e.Offset;
        setAttribute(device, static_cast<GLuint>(location), wanted);
    }
    // Locations this layout does not use may still be enabled from the last one.
    for (int location = 0; location < attributeLocationCount; ++location) {
        if (!used[location]) {
            disableAttribute(device, static_cast<GLuint>(location));
        }
    }
    // The record is written only after every attribute is set, and it is cleared first so that no
    // entries of a longer layout remain behind the new end marker.
    s.layout = {};
    std::copy_n(elements, count, s.layout.begin());
    s.layoutBuffer = buffer;
    s.layoutOffset = offset;
    s.layoutStride = stride;
    s.layoutKnown = true;
    return true;
}
