#pragma once
// The save dialog of a wave window's document, with the output formats of
// the installed plug-ins.

struct AxComponent;
struct OvWaveRec;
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

// 1 when a version of another document reads path. Writing there would
// change the samples under that document (the file is replaced by name),
// so the write is refused. Versions of the document being saved are kept
// by the writer itself.
bool ovIsReadByOtherDocument(OvWindowRec *window, OvWaveRec *wave, const char *path);
// Tells the user that path is read by another document.
void ovShowFileInUseError(AxComponent *parent, const char *path);
