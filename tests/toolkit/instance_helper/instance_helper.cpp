// A toolkit program for the single-instance tests.
//   instance_helper first OUT ID: listens under ID; writes every received
//     argument vector to OUT (one name a line, then "--"), creates OUT.ready
//     once it listens, and quits after the first hand-off.
//   instance_helper second ID ARGS...: starts under ID; exits 0 when a
//     running instance took ARGS, 3 when it started on its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"

namespace {

std::string g_out;

void received(AxComponent *, void *, int count, char **names)
{
    FILE *file = fopen(g_out.c_str(), "w");
    if (file) {
        for (int i = 0; i < count; i++) fprintf(file, "%s\n", names[i]);
        fprintf(file, "--\n");
        fclose(file);
    }
    axQuit(0);
}

} // namespace

int main(int argc, char **argv)
{
    alarm(30); // never outlive a failed test
    setenv("AX_NATIVE_BACKEND", "headless", 0);
    if (argc >= 4 && strcmp(argv[1], "first") == 0) {
        g_out = argv[2];
        int my_argc = 1;
        char **my_argv = argv;
        AxTopLevel *top = axInitialize(&my_argc, &my_argv, "SUniqueApplicationId", argv[3], nullptr);
        AxComponent *frame = axCreateFrame("first", nullptr);
        axSetDropFilesCallback(frame, received, nullptr);
        axPopupWindow(frame);
        FILE *ready = fopen((g_out + ".ready").c_str(), "w");
        if (ready) fclose(ready);
        axMainLoop(top);
        return 2;
    }
    if (argc >= 3 && strcmp(argv[1], "second") == 0) {
        // The vector handed to the toolkit: program name, then the names.
        const char *id = argv[2];
        int my_argc = argc - 2;
        char **my_argv = argv + 2;
        my_argv[0] = argv[0];
        axInitialize(&my_argc, &my_argv, "SUniqueApplicationId", id, nullptr);
        axQuit(3);
    }
    fprintf(stderr, "usage: instance_helper first OUT ID | second ID ARGS...\n");
    return 1;
}
