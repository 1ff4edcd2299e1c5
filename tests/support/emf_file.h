#pragma once
// Enhanced metafiles read back for the tests: the records of a file as
// the format lays them out, read independently of the writer, and the
// outside converters (emf2svg-conv, then rsvg-convert to pixels) run on it.

#include <cairo.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_emf {

struct Record {
    uint32_t type = 0;
    size_t offset = 0;          // in the file
    std::vector<uint8_t> bytes; // the whole record, type and size included

    uint32_t u32(size_t at) const
    {
        uint32_t v = 0;
        if (at + 4 <= bytes.size()) memcpy(&v, &bytes[at], 4);
        return v;
    }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    uint16_t u16(size_t at) const
    {
        uint16_t v = 0;
        if (at + 2 <= bytes.size()) memcpy(&v, &bytes[at], 2);
        return v;
    }
    int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    float f32(size_t at) const
    {
        float v = 0;
        if (at + 4 <= bytes.size()) memcpy(&v, &bytes[at], 4);
        return v;
    }
};

struct File {
    std::vector<uint8_t> bytes;
    std::vector<Record> records;
    std::string error; // empty when every record was well formed
};

inline std::vector<uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the records by their sizes: each at least 8 bytes, a multiple of
// four, inside the file; the last one EOF and nothing after it.
inline File parse(const std::vector<uint8_t> &bytes)
{
    File file;
    file.bytes = bytes;
    size_t at = 0;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) {
            file.error = "truncated record at " + std::to_string(at);
            return file;
        }
        Record record;
        memcpy(&record.type, &bytes[at], 4);
        uint32_t size = 0;
        memcpy(&size, &bytes[at + 4], 4);
        if (size < 8 || size % 4 != 0 || at + size > bytes.size()) {
            file.error = "bad size " + std::to_string(size) + " at " + std::to_string(at);
            return file;
        }
        record.offset = at;
        record.bytes.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
        file.records.push_back(record);
        at += size;
        if (record.type == 14) break; // EOF
    }
    if (at != bytes.size()) file.error = "bytes after EOF";
    if (file.records.empty() || file.records.back().type != 14) file.error = "no EOF record";
    return file;
}

inline File read(const std::string &path) { return parse(readBytes(path)); }

inline std::vector<const Record *> ofType(const File &file, uint32_t type)
{
    std::vector<const Record *> out;
    for (const Record &r : file.records)
        if (r.type == type) out.push_back(&r);
    return out;
}

inline bool haveTool(const char *name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command; its exit status, with what it printed in *output.
inline int run(const std::string &command, std::string *output)
{
    std::string full = command + " 2>&1";
    FILE *pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    output->clear();
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) *output += buffer;
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// emf2svg-conv on path, writing path + ".svg". Empty on success, else
// what went wrong.
inline std::string toSvg(const std::string &path)
{
    std::string output;
    int status = run("emf2svg-conv -i '" + path + "' -o '" + path + ".svg'", &output);
    if (status != 0) return "emf2svg-conv exited with " + std::to_string(status) + ": " + output;
    std::ifstream svg(path + ".svg");
    std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
    if (text.find("<svg") == std::string::npos) return "no SVG written: " + output;
    return "";
}

// The SVG rendered to a PNG at its own size: one SVG unit, which
// emf2svg-conv makes one device pixel, per pixel. Empty on success.
inline std::string svgToPng(const std::string &svg, const std::string &png)
{
    std::string output;
    int status = run("rsvg-convert -b white -o '" + png + "' '" + svg + "'", &output);
    return status == 0 ? "" : "rsvg-convert exited with " + std::to_string(status) + ": " + output;
}

// Pixels (0xRRGGBB, row by row) written as a PNG, to look at beside the
// converted picture.
inline bool writePng(const std::vector<uint32_t> &pixels, int width, int height, const std::string &path)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; y++)
        memcpy(data + size_t(y) * size_t(stride), &pixels[size_t(y) * size_t(width)], size_t(width) * 4);
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace test_emf
