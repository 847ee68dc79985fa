#pragma once
// Saving what the device has drawn: the back buffer as it is now (resolved
// when multisampled), top row first, as a PNG file. Implemented in
// platform/gl/ (stb_image_write) and by the fake device in platform/fake/.
#include "platform/d3d9.h"

// S_OK when written; E_FAIL when the device has no back buffer or the file
// cannot be written (the reason on standard error).
HRESULT SaveBackBufferToPng(IDirect3DDevice9* device, const char* path);
