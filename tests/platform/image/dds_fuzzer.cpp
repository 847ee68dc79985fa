// Fuzzes the DDS reader, and the block decoder and mip filter on what it accepts.
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedImage image;
    std::string error;
    if (!decodeDds(data, size, image, &error)) {
        return 0;
    }
    // Keep the follow-up work small (at most 256 x 256 pixels decoded and
    // filtered) so the fuzzer spends its time on parsing.
    if (uint64_t{image.width} * image.height <= 256 * 256) {
        completeMipChain(image);
    }
    return 0;
}
