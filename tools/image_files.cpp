/*
 * Writes 8-bit RGB rows, top row first and three bytes a pixel, as picture files: PNG through
 * libpng, streaming each row from the caller's buffer, or 24-bit BMP assembled in memory and
 * written at once by WriteFileBytes. Both expect rgb to hold width * height * 3 bytes and report
 * any failure as false.
 */
#include "tools/image_files.h"

#include <png.h>

#include <cstdio>

#include "tools/file_bytes.h"

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports errors by longjmp back to this setjmp, which then returns non-zero and lands
    // in the else branch, so the structs are still destroyed and the file closed below.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgb.data() + size_t(y) * width * 3);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

namespace {

// The file header and BITMAPINFOHEADER of a 24-bit bottom-up picture.
std::vector<uint8_t> BmpHeaders(int width, int height, uint32_t pixelBytes) {
    std::vector<uint8_t> out = {'B', 'M'};
    PutLittle32(out, 14 + 40 + pixelBytes);  // file size
    PutLittle32(out, 0);                     // reserved
    PutLittle32(out, 14 + 40);               // offset of the pixels
    PutLittle32(out, 40);                    // BITMAPINFOHEADER
    PutLittle32(out, width);
    PutLittle32(out, height);  // positive: rows stored bottom-up
    PutLittle16(out, 1);       // planes
    PutLittle16(out, 24);      // bits per pixel
    PutLittle32(out, 0);       // no compression
    PutLittle32(out, pixelBytes);
    PutLittle32(out, 2835);  // 72 dpi, both ways
    PutLittle32(out, 2835);
    PutLittle32(out, 0);  // colours used
    PutLittle32(out, 0);  // important colours
    return out;
}

}  // namespace

bool WriteBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15 pixel bytes, (15 + 3) & ~3
    // = 16, so one zero byte follows each row.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out = BmpHeaders(width, height, rowBytes * height);
    // Bottom row first, to match the positive height the header declares.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = rgb.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            out.push_back(row[x * 3 + 2]);  // BMP keeps blue first
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3 + 0]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return WriteFileBytes(path, out);
}
