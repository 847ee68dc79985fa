#pragma once
// Screenshots of the end-to-end tests as pixels: a PNG turned into a binary
// PPM by ImageMagick's convert and read here, and the few measures the scene
// tests take over a rectangle of it.
#include <optional>
#include <string>
#include <vector>

namespace sceneimage {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
};

class ScreenImage {
  public:
    ScreenImage(int width, int height, std::vector<unsigned char> rgb)
        : width_(width), height_(height), rgb_(std::move(rgb)) {}
    int width() const { return width_; }
    int height() const { return height_; }
    Pixel at(int x, int y) const;
    Area whole() const { return {0, 0, width_, height_}; }

  private:
    int width_, height_;
    std::vector<unsigned char> rgb_;
};

// Reads a PNG (through convert) or a binary PPM; nullopt when unreadable.
std::optional<ScreenImage> readImage(const std::string& path);

// The heads-up text's colour: strong red and green, little blue.
bool isHudYellow(const Pixel& p);
// Colours only the ship has: the engines' glow (full red, some green, a
// little blue, unlike the text's pure yellow), its deep red accents and its
// blue canopy; the stone floor and the text have none of them.
bool isShipColour(const Pixel& p);

template <class Predicate>
int countPixels(const ScreenImage& image, Area area, Predicate predicate) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            count += predicate(image.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Mean red, green and blue over the area.
Pixel meanColour(const ScreenImage& image, Area area);
// Mean of (max - min) channel over the area: 0 for greys.
double meanSaturation(const ScreenImage& image, Area area);
// Mean absolute channel difference between two same-sized images.
double meanDifference(const ScreenImage& a, const ScreenImage& b, Area area);
// The last row of the area with at least minimum text-coloured pixels, or -1.
int lastRowWithHudText(const ScreenImage& image, Area area, int minimum = 2);

} // namespace sceneimage
