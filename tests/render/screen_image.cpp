/*
 * Loads a picture file into RGB pixels in memory and takes measurements over rectangles of it. A
 * path ending in .ppm is parsed directly, while any other picture is first converted by a child
 * process into a numbered PPM in the scratch folder, which is parsed and then deleted. A step that
 * fails on the way gives nullopt. The measures walk an Area row by row through ScreenImage::at,
 * which checks no bounds, so the area must lie inside the image.
 */
#include "screen_image.h"

#include "tests/support/scratch_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace sceneimage {
namespace {

// Runs convert SOURCE DEST without a shell; true on success.
bool convertImage(const std::string& source, const std::string& destination) {
    const pid_t child = fork();
    if (child == 0) {
        execlp("convert", "convert", source.c_str(), destination.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when convert could not be started. A plain exit would run the static
        // destructors in the child too, and the one behind programScratchFolder() would remove the
        // folder the parent is still using.
        _exit(127);
    }
    int status = 0;
    // A failed fork gives -1, which must not reach waitpid, where it means any child.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The next header number of a PPM, skipping white space and comments.
bool readNumber(std::istream& in, int& value) {
    in >> std::ws;
    while (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
        in >> std::ws;
    }
    return static_cast<bool>(in >> value);
}

std::optional<ScreenImage> readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    // The header numbers are read in the order of the file: width, height, maximum. A maximum of
    // 255 means one byte per channel, which the pixel read below relies on.
    if (!(in >> magic) || magic != "P6" || !readNumber(in, width) || !readNumber(in, height) ||
        !readNumber(in, maximum) || maximum != 255 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Skipping white space in general would swallow leading pixel bytes with values such as 10 or
    // 32.
    in.get(); // the one white-space byte before the pixels
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        return std::nullopt;
    }
    return ScreenImage(width, height, std::move(rgb));
}

} // namespace

Pixel ScreenImage::at(int x, int y) const {
    // Rows are stored top to bottom, three bytes a pixel: with a width of 640, (2, 1) starts at
    // byte (640 + 2) * 3 = 1926.
    const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

std::optional<ScreenImage> readImage(const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
        return readPpm(path);
    }
    // The converted copy goes to the program's scratch folder, never beside
    // the picture: programs that read one reference side by side would meet.
    static int conversions = 0;
    const std::filesystem::path& scratch = programScratchFolder();
    if (scratch.empty()) {
        return std::nullopt;
    }
    // The counter separates pictures of the same name from different folders, and the .ppm ending
    // selects convert's output format: the first hull.png becomes 1-hull.png.ppm.
    const std::string ppm = (scratch / (std::to_string(++conversions) + "-" +
                                        std::filesystem::path(path).filename().string() + ".ppm"))
                                .string();
    if (!convertImage(path, ppm)) {
        return std::nullopt;
    }
    std::optional<ScreenImage> image = readPpm(ppm);
    std::remove(ppm.c_str());
    return image;
}

bool isHudYellow(const Pixel& p) {
    return p.r > 200 && p.g > 200 && p.b < 80;
}

bool isShipColour(const Pixel& p) {
    const bool engineGlow = p.r > 240 && p.g > 140 && p.b > 30 && p.b < 130;
    // The floor of 30 keeps out near-black pixels such as (1, 0, 0). The ratios are strict: (30,
    // 9, 9) passes, (30, 10, 10) does not.
    const bool redAccent = p.r >= 30 && p.r > 3 * p.g && p.r > 3 * p.b;
    const bool canopy = p.b >= p.r + 45 && p.b >= p.g + 25;
    return engineGlow || redAccent || canopy;
}

Pixel meanColour(const ScreenImage& image, Area area) {
    long long r = 0, g = 0, b = 0, count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Pixel p = image.at(x, y);
            r += p.r;
            g += p.g;
            b += p.b;
            ++count;
        }
    }
    // An empty area gives black instead of a division by zero.
    if (count == 0) {
        return {};
    }
    return {static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(b / count)};
}

double meanSaturation(const ScreenImage& image, Area area) {
    double sum = 0;
    long long count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Pixel p = image.at(x, y);
            sum += std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
            ++count;
        }
    }
    return count ? sum / static_cast<double>(count) : 0.0;
}

double meanDifference(const ScreenImage& a, const ScreenImage& b, Area area) {
    double sum = 0;
    long long count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Pixel p = a.at(x, y), q = b.at(x, y);
            // Summed over three channels, hence the 3.0 below: (10, 20, 30) against (13, 20, 24)
            // adds 9, a mean of 3.
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            ++count;
        }
    }
    return count ? sum / (3.0 * static_cast<double>(count)) : 0.0;
}

int lastRowWithHudText(const ScreenImage& image, Area area, int minimum) {
    int last = -1;
    for (int y = area.top; y < area.bottom; ++y) {
        // Counts within a one-row area; a later matching row overwrites an earlier one.
        if (countPixels(image, {area.left, y, area.right, y + 1}, isHudYellow) >= minimum) {
            last = y;
        }
    }
    return last;
}

} // namespace sceneimage
