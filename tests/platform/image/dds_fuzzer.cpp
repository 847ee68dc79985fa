// Fuzzes the DDS reader, and the block decoder and mip filter on what it accepts.
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    std::string error;
    if (!decodeDds(data, size, image, &error)) {
        return 0;
    }
    // Keep the follow-up work small so the fuzzer spends its time on parsing.
    if (levelByteSize(ImageFormat::Rgba8, image.width, image.height) <= (size_t{1} << 22)) {
        completeMipChain(image);
    }
    return 0;
}
