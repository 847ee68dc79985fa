// Writes the program's icon in the hicolor theme's sizes:
//   vantorel_icon <folder>   ->  <folder>/vantorel-<N>.png for each size N
// packaging/CMakeLists.txt installs each as hicolor/<N>x<N>/apps/vantorel.png.
#include "tools/icon/icon_picture.h"
#include "tools/icon/png_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel_icon <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string path = folder + "/vantorel-" + std::to_string(size) + ".png";
        if (!icon::writePng(icon::drawIcon(size), path)) {
            std::fprintf(stderr, "vantorel_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
