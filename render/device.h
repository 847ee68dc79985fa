#pragma once
// The Direct3D object, the one device, its multisample choice and device reset.
#include "platform/d3d9.h"
#include "platform/window.h"

extern IDirect3D9* direct3D;
extern IDirect3DDevice9* device;
extern D3DPRESENT_PARAMETERS presentParams;
extern unsigned int msaaSamples;   // 1 when not multisampled
extern unsigned int maxAnisotropy; // 1 when anisotropic filtering is unsupported

// The device presents to window, windowed, at the client area's size.
bool initDirect3D(HWND window);
void chooseMultisampleType(D3DFORMAT backBufferFormat, D3DFORMAT depthStencilFormat, BOOL windowed);
bool resetDevice();
