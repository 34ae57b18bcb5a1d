// png_probe: reads pixels of a PNG screenshot for the end-to-end tests.
//   png_probe FILE pixel X Y                     prints "R G B"
//   png_probe FILE count X0 Y0 X1 Y1 R G B [TOL]   prints how many pixels of the
//                                                 rectangle are within TOL (default 3) of the colour
//   png_probe FILE bounds R G B [TOL]            prints "X0 Y0 X1 Y1 N": the box (X1 and Y1
//                                                 past it) of the N pixels within TOL of the colour
//   png_probe FILE size                          prints "WIDTH HEIGHT"
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_probe FILE pixel X Y | count X0 Y0 X1 Y1 R G B [TOL] | bounds R G B [TOL] | size\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], image.message);
        return 2;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_probe: %s: %s\n", argv[1], image.message);
        return 2;
    }
    const int w = int(image.width), h = int(image.height);
    const std::string what = argv[2];
    auto at = [&](int x, int y) { return &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3]; };
    if (what == "size") {
        std::printf("%d %d\n", w, h);
    } else if (what == "pixel" && argc == 5) {
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        if (x < 0 || y < 0 || x >= w || y >= h) return 2;
        const unsigned char* p = at(x, y);
        std::printf("%d %d %d\n", p[0], p[1], p[2]);
    } else if (what == "count" && (argc == 10 || argc == 11)) {
        int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
        const int r = std::atoi(argv[7]), g = std::atoi(argv[8]), b = std::atoi(argv[9]);
        const int tol = argc == 11 ? std::atoi(argv[10]) : 3;
        long n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                const unsigned char* p = at(x, y);
                n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
            }
        std::printf("%ld\n", n);
    } else if (what == "bounds" && (argc == 6 || argc == 7)) {
        const int r = std::atoi(argv[3]), g = std::atoi(argv[4]), b = std::atoi(argv[5]);
        const int tol = argc == 7 ? std::atoi(argv[6]) : 3;
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        long n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = at(x, y);
                if (std::abs(p[0] - r) > tol || std::abs(p[1] - g) > tol || std::abs(p[2] - b) > tol) continue;
                ++n;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
        if (n == 0) x0 = y0 = 0;
        std::printf("%d %d %d %d %ld\n", x0, y0, x1, y1, n);
    } else {
        std::fprintf(stderr, "png_probe: bad arguments\n");
        return 2;
    }
    return 0;
}
