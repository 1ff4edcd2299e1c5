#pragma once
// The application id (company/application/version), the setup file that
// keeps the option table's settings between runs, and the program's
// module handle for the toolkit.

#include "base/options.h"

// Size of each part of the application id (text plus terminator).
#define AX_APPLICATION_ID_SIZE 192

int axSetApplicationId(const char *id);
const char *axGetCompanyName(void);
const char *axGetApplicationName(void);
const char *axGetApplicationVersion(void);

int axSetSetup(const char *name);
// The full path of the setup file, or NULL when there is none.
const char *axGetSetupFileName(void);
int axReadSetup(const char *filename, AxOptions *options);
int axWriteSetup(const char *filename, AxOptions *options);
int axSaveSetup(void);
int axIsSetupFileName(const char *path);

void axSetInstanceHandle(void *handle);
void *axGetInstanceHandle(void);

// Reads the setup file at exactly this path: the name of the setup file
// is not put in its place.
int _axReadSetupAt(const char *path, AxOptions *options);

// Forgets the setup lines that rows of these options cut when read;
// called when the options are freed.
void _axForgetCutSetupLines(const AxOptions *options);
