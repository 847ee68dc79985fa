// Fuzzes the stb path: kind check, size check, decoding to RGBA8.
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    std::string error;
    decodeStbImage(data, size, image, &error);
    return 0;
}
