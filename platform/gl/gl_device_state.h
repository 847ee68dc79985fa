#pragma once
// The device record itself, for the files that implement the device (context,
// back buffer, draws). Other platform/gl code uses gl_device.h only.
#include "platform/gl/gl_device.h"

#include <SDL.h>

#include <array>
#include <string>

inline constexpr GLuint unknownName = ~0u; // shadow entry after invalidateStateShadow

// One vertex attribute of the device's vertex array as last specified.
struct GlAttributeShadow {
    bool known = false; // the pointer below
    bool enabledKnown = false;
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
    GLsizei stride = 0;
    std::size_t offset = 0;
};

struct GlStateShadow {
    GLuint program = unknownName;
    GLuint vertexArray = unknownName;
    GLuint arrayBuffer = unknownName;
    GLuint elementBuffer = unknownName; // of the device's vertex array
    GLuint drawFramebuffer = unknownName;
    GLuint readFramebuffer = unknownName;
    GLuint activeUnit = unknownName;
    std::array<GLuint, textureUnitCount + 1> textures{};
    std::array<GLuint, textureUnitCount + 1> samplers{};
    bool rasterKnown = false;
    GlRasterState raster;
    bool cullFaceKnown = false;
    GLenum cullFace = GL_BACK;
    // The blend function last set; it stays GL's state while blending is off.
    GlBlend blendFunction = GlBlend::None; // None: not known
    bool viewportKnown = false;
    bool scissorTestKnown = false;
    bool scissorTest = false;
    bool scissorBoxKnown = false;
    std::array<GLint, 4> scissorBox{};
    // The device's vertex array, attribute by attribute.
    std::array<GlAttributeShadow, attributeLocationCount> attributes{};
    // The whole vertex layout last set on the vertex array.
    bool layoutKnown = false;
    std::array<D3DVERTEXELEMENT9, MAX_FVF_DECL_SIZE> layout{};
    GLuint layoutBuffer = 0;
    std::size_t layoutOffset = 0;
    UINT layoutStride = 0;
};

struct GlBackBuffer {
    int width = 0, height = 0, samples = 1;
    GLuint framebuffer = 0;        // drawn into (multisampled when samples > 1)
    GLuint color = 0, depth = 0;   // its renderbuffers
    GLuint resolveFramebuffer = 0; // single-sampled copy, only when samples > 1
    GLuint resolveColor = 0;
};

// Whether Present may resolve the multisampled back buffer straight into the
// window's framebuffer: tried once, kept if the driver accepts it (a driver
// may refuse a resolve between formats it does not count as identical).
enum class GlDirectResolve { Untried, Works, Refused };

enum class GlLossState { Operational, Lost, NotReset };

class GlVertexDeclaration;
class GlVertexBuffer;

class GlDevice final : public IDirect3DDevice9 {
  public:
    GlDevice() = default;
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* sharedHandle) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

    // Called by declarations and vertex buffers as they are destroyed.
    void forget(const GlVertexDeclaration* declaration);
    void forget(const GlVertexBuffer* buffer);

    ULONG references = 1;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFeatures glFeatures;
    D3DPRESENT_PARAMETERS parameters;
    GlBackBuffer backBuffer;
    GlDirectResolve directResolve = GlDirectResolve::Untried;
    GLuint vertexArray = 0;
    GlStateShadow shadow;
    GLuint desiredProgram = 0;     // the program draws use, whatever the shadow knows
    GlFrameCounts frameCounts;     // of the frame being drawn
    GlFrameCounts presentedCounts; // of the frame the last Present ended
    bool inScene = false;
    GlLossState loss = GlLossState::Operational;
    bool simulatedLoss = false;
    bool contextLost = false; // robustness reported a reset: the context must be remade
    GlManagedLink managed;    // sentinel of the circular list of managed objects
    GlVertexDeclaration* declaration = nullptr;
    GlVertexBuffer* stream = nullptr;
    UINT streamOffset = 0;
    UINT streamStride = 0;

    ~GlDevice();
};

// gl_context.cpp
// Creates a 3.3 core (or later) context on the window, made current, with
// swap interval 0; reads the features. Widens the thread's processor
// affinity to the process's while the driver starts its threads. On failure,
// nullptr and, when whyNot is given, the cause (missingContextCause).
SDL_GLContext createGlContext(SDL_Window* window, GlFeatures* features,
                              std::string* whyNot = nullptr);
// State every context of the device starts with (clip convention, front
// faces, pixel store, the vertex array).
void initializeContextState(GlDevice& device);
// Whether GL robustness reports that the context was reset.
bool contextResetReported(const GlDevice& device);

// gl_back_buffer.cpp
// Makes the C library map large blocks on their own and unmap them when
// freed (done once, when the first device is made).
void keepLargeBuffersOutOfTheHeap();
bool createBackBuffer(GlBackBuffer& backBuffer, int width, int height, int samples);
void destroyBackBuffer(GlDevice& device);
// Binds a single-sampled framebuffer holding the back buffer's image for
// reading (resolving first when multisampled); returns its name.
GLuint resolveBackBuffer(GlDevice& device);
// Present's short way for a multisampled back buffer of the window's size: one
// blit resolves it into the window's framebuffer. False when the back buffer
// is single-sampled or the driver refused it (then never tried again).
bool resolveIntoWindow(GlDevice& device);
void bindDrawFramebuffer(GlDevice& device, GLuint framebuffer);

// The GL internal formats for the D3D formats the back buffer can use.
GLenum colorFormatOf(D3DFORMAT format);
GLenum depthFormatOf(D3DFORMAT format);

// gl_device_reset.cpp
// Makes the device for a window: its context, back buffer and state.
HRESULT createGlDevice(SDL_Window* window, D3DPRESENT_PARAMETERS* parameters, GlDevice** device);
// The sample counts a format supports for renderbuffers, read on the current
// context (1 is not listed).
std::vector<int> supportedSampleCounts(GLenum internalFormat, int maxSamples);
