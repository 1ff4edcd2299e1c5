#pragma once
// PDF files read back with poppler's own tools (pdfinfo, pdftoppm), an
// oracle independent of the cairo code that wrote them. Tests that need a
// tool skip when it is missing.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/png_picture.h"

namespace test_pdf {

inline bool haveTool(const char *name)
{
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline bool havePoppler() { return haveTool("pdfinfo") && haveTool("pdftoppm"); }

// Runs a shell command; its standard output, and *status its exit status.
inline std::string run(const std::string &command, int *status = nullptr)
{
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof(block), pipe)) > 0) out.append(block, got);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

struct Info {
    bool valid = false;
    int pages = 0;
    double width_pt = 0; // of the first page
    double height_pt = 0;
    std::string title;
};

// What pdfinfo reports; valid only when it read the file without error.
inline Info info(const std::string &path)
{
    Info out;
    int status = -1;
    std::string text = run("pdfinfo '" + path + "' 2>&1", &status);
    if (status != 0) return out;
    size_t at = text.find("\nPages:");
    if (at != std::string::npos) out.pages = std::atoi(text.c_str() + at + 7);
    at = text.find("\nPage size:");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at + 11, " %lf x %lf", &out.width_pt, &out.height_pt);
    at = text.find("Title:");
    if (at != std::string::npos) {
        size_t start = text.find_first_not_of(' ', at + 6), end = text.find('\n', at);
        if (start != std::string::npos && end != std::string::npos && start < end)
            out.title = text.substr(start, end - start);
    }
    out.valid = out.pages > 0;
    return out;
}

// One page (1-based) rendered at dpi without anti-aliasing of images.
inline test_png::Picture render(const std::string &path, int page, int dpi, const std::string &scratch_prefix)
{
    std::string command = "pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " +
                          std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' '" +
                          scratch_prefix + "' 2>/dev/null";
    int status = -1;
    run(command, &status);
    if (status != 0) return {};
    test_png::Picture picture = test_png::readPng(scratch_prefix + ".png");
    std::remove((scratch_prefix + ".png").c_str());
    return picture;
}

inline uint32_t at(const test_png::Picture &picture, int x, int y)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0xFFFFFFFFu;
    return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
}

// A fresh folder under /tmp for a test's files.
inline std::string makeFolder(const char *stem)
{
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    char *made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

inline void removeFolder(const std::string &folder)
{
    if (!folder.empty() && folder.rfind("/tmp/", 0) == 0) run("rm -rf '" + folder + "'");
}

inline bool exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

} // namespace test_pdf
