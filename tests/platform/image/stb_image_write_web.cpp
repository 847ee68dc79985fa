// stb_image_write for the fixtures of the browser build's image tests: Debian
// builds libstb for the host only, so its writers are compiled here from the
// same header (platform/image/png_file.cpp keeps its own copy static).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
