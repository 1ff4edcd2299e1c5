// The audio file editor's entry point: start-up, then the toolkit's main
// loop until the last window closes or the quit command runs.
#include <cstdio>

#include "app/startup.h"
#include "base/debug.h"
#include "toolkit/core/toplevel.h"

int main(int argc, char **argv)
{
    axSetStdFiles(stdin, stdout, stderr);
    AxTopLevel *top = ovStartApplication(&argc, &argv);
    return axMainLoop(top);
}
