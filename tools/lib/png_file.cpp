/*
 * Writes the image with libpng, one row at a time, and sends success and failure through the same
 * cleanup; ok turns true only after the last libpng call.
 */
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

bool writePng(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height,
              std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero: the
    // block is skipped with ok still false and the cleanup below runs.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Row y starts at byte y * width * 3: with a width of 1536, row 2 starts at 9216. rgb must
        // hold width * height * 3 bytes.
        for (int y = 0; y < height; ++y)
            png_write_row(png, &rgb[std::size_t(y) * std::size_t(width) * 3]);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) error = "cannot write the PNG image '" + path + "'";
    return ok;
}
