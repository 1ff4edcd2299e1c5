#pragma once
// Ghostscript as the oracle of the PostScript tests: runs it on a file and
// reads back what it says, the bounding box of the ink it draws and a
// rendering as PNG. Tests skip when gs is missing.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ps_test {

inline bool hasGhostscript(void) { return access("/usr/bin/gs", X_OK) == 0; }

struct Run {
    int status = -1;
    std::string output;
};

// Runs a shell command, keeping its output and exit status.
inline Run run(const std::string &command)
{
    Run result;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string quoted(const std::string &path) { return "'" + path + "'"; }

// The interpreter reads the whole file without an error.
inline Run interpret(const std::string &path)
{
    return run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + quoted(path) + " </dev/null");
}

inline bool clean(const Run &run)
{
    return run.status == 0 && run.output.find("Error") == std::string::npos &&
           run.output.find("rror:") == std::string::npos;
}

struct BoundingBox {
    double llx = 0, lly = 0, urx = 0, ury = 0;
    bool found = false;
};

// The ink's box of every page (the bbox device's high-resolution lines).
inline std::vector<BoundingBox> inkBoxes(const std::string &path)
{
    Run r = run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=bbox " + quoted(path) + " </dev/null");
    std::vector<BoundingBox> boxes;
    if (!clean(r)) return boxes; // read with an error: no box to trust
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        BoundingBox box;
        if (sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box.llx, &box.lly, &box.urx,
                   &box.ury) == 4) {
            box.found = true;
            boxes.push_back(box);
        }
    }
    return boxes;
}

// The %%BoundingBox comment the file declares.
inline BoundingBox declaredBox(const std::string &text)
{
    BoundingBox box;
    size_t at = text.find("%%BoundingBox: ");
    if (at != std::string::npos)
        box.found = sscanf(text.c_str() + at, "%%%%BoundingBox: %lf %lf %lf %lf", &box.llx, &box.lly,
                           &box.urx, &box.ury) == 4;
    return box;
}

// Renders the first page at the given resolution as a 24-bit PNG.
inline Run renderPng(const std::string &path, const std::string &png, int dpi, bool eps_crop)
{
    return run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r" + std::to_string(dpi) +
               (eps_crop ? " -dEPSCrop" : "") + " -dFirstPage=1 -dLastPage=1 -sOutputFile=" + quoted(png) +
               " " + quoted(path) + " </dev/null");
}

inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int countOf(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

} // namespace ps_test
