#pragma once
// The well-known folders of a program: its own folder, home, the current
// folder, the system and application temporary folders, the per-user
// application folder named by the application id, and the user's document
// folders. Folder names carry no trailing '/' (except the root itself).
// Each is computed on first use and cached; the current folder is read
// anew on every call. Functions whose names begin with x return a copy
// that the caller frees.

// Mode of the folders the library makes for the user's own data.
#define AX_PRIVATE_DIR_MODE 0700

const char *axGetDefaultDir(void);
const char *axGetApplicationLibDir(void);
const char *axGetHomeDir(void);
char *xaxGetHomeDir(void);
const char *axGetCurrentDir(void);
char *xaxGetCurrentDir(void);
const char *axGetTempDir(void);
char *xaxGetTempDir(void);

int axCreateApplicationDir(char *buf, int size, int *is_appdata, const char *application, const char *company,
                           int create);
const char *axGetApplicationDir(int *use_version);
char *xaxGetApplicationDir(int *use_version);
const char *axSetupApplicationDir(int *is_appdata, int *use_version);
const char *axGetApplicationTempDir(void);
char *xaxGetApplicationTempDir(void);
int axSetApplicationTempDir(const char *path);
char *xaxGetSpecialDir(int type);

// The two arguments after dir are not used; they keep the call shape.
int axMakeTempDirName(char *buf, int size, const char *dir, const char *unused1, const char *unused2, int tmp,
                      int create);
int axMakeSubDir(char *buf, int size, const char *dir, const char *name, int create);
int axSearchDirList(const char **names, char *dir, int size);

// Opens base (joined with relative by '/') for the user with xdg-open.
int axExecBrowser(const char *base, const char *relative);

// Forgets every cached folder so that the next call reads the environment
// again (for tests and after the environment changed).
void _axResetFolders(void);
