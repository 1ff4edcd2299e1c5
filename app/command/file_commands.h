#pragma once
// The file commands of a wave window: open into this or a new window, save,
// save as, the save dialog with the output formats of the installed
// plug-ins. The callbacks themselves (ovOpenCB, ovSaveCB ...) are declared
// with the other menu callbacks in menu_commands.h.

#include "app/command/menu_commands.h"

struct AxComponent;
struct OvWindowRec;

// The output formats of the save dialog, built on first call and kept for
// the run: parallel NULL-terminated lists of plug-in names, file-type names
// and filters. Entry 0 is "By Extension" with an empty plug-in name.
// Returns the number of entries.
int ovGetPluginNames(const char *const **plugin_names, const char *const **file_types,
                     const char *const **filters);

// Runs the save dialog for the window's document. Returns the chosen path
// (free with axFree) or NULL; *plugin_name and *file_type are new texts
// (free with axFree) or NULL when the writer follows the file's extension.
char *xovGetSaveFileName(AxComponent *parent, OvWindowRec *window, const char *initial_name,
                         char **plugin_name, char **file_type);

// Asks for a file and opens it into the window (new_window_flag 0) or a
// new window (1).
void ovOpenFile(AxComponent *parent, OvWindowRec *window, int new_window_flag);

// Asks for a name and format and writes the window's document there.
void ovSaveAs(AxComponent *parent, OvWindowRec *window);
