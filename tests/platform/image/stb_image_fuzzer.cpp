// Fuzzes the stb path: kind check, header checks, decoding to RGBA8. Images
// above 256 x 256 pixels are refused from their header, so that each input
// decodes in well under a millisecond and the fuzzer spends its time on the
// header and entropy-decoding paths rather than on filling large images.
#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t fuzzMaxPixels = 256 * 256;
    DecodedImage image;
    std::string error;
    decodeStbImage(data, size, image, &error, fuzzMaxPixels);
    return 0;
}
