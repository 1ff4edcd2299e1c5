// The audio file editor's entry point. Until the editor's windows exist it
// only prints how it is started.
#include <cstdio>
#include <cstring>

#include "base/debug.h"
#include "base/exit.h"

namespace {

const char *const kUsage = "usage: orvane [options...] [filename...]\n"
                           "Audio file editor version 0.9.0-1\n";

} // namespace

int main(int argc, char **argv)
{
    axSetStdFiles(stdin, stdout, stderr);
    (void)argc;
    (void)argv;
    fputs(kUsage, axGetStdOut());
    return axExit(0);
}
