#pragma once
// Start-up: the toolkit's start with the application's keyword arguments,
// the options and setup file, the application-wide objects, the windows of
// the files named on the command line. main() in app/main.cpp runs
// ovStartApplication and then the toolkit's main loop.

struct AxTopLevel;
struct OvConfigRec;

#define OV_SETUP_FILE "~/.orvane"

// The toolkit's top-level callback: 1 to go on, 0 to stop. data carries
// nothing this program reads.
int toplevelCB(AxTopLevel *toplevel, int reason, void *data);

// Completes the settings and makes the application-wide objects (top-level
// record, graphics, engine-state copies and callbacks, print canvas,
// clipboard window).
void ovSetupApplication(AxTopLevel *toplevel, OvConfigRec *config);

// Steps of main before the main loop: the application id, string tables,
// options, toolkit start, set-up and the windows of the file arguments (at
// least one window exists afterwards). Returns the top level. "-h"/"-help"
// and wrong options end in the option reader, before the toolkit starts; a
// second start with a running instance hands it its file names (never its
// options) and ends inside the toolkit's start. From the toolkit's start on,
// SIGTERM, SIGHUP and SIGINT end the editor as Quit does, without questions.
AxTopLevel *ovStartApplication(int *argc, char ***argv);
