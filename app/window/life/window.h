#pragma once
// A wave window's life from opening a file to freeing its record: creating
// the window for a document (or the empty window), setting and refreshing
// its wave, its title and scroll bars, and reading a document as a window
// opens it. Closing with the save prompts is window_close.h.

#include <vector>

struct OvConfigRec;
struct OvWaveRec;
struct OvWindowRec;

// Opens a file into a window (the empty one when it exists); with a NULL or
// empty path opens the empty window when no window exists. Seconds; -1:
// the whole file.
void ovCreateWindow(const char *path, const char *label_file, int region_flag, OvConfigRec *config,
                    double offset_s, double length_s);
// A big label file given to ovCreateWindow is read on a worker while the
// window shows the waveform; its labels arrive as a user event of the
// window, which takes them here (and draws them, or tells a file that could
// not be read). 1 when labels were on their way.
int ovTakeArrivedLabels(OvWindowRec *window);
OvWindowRec *ovCreateWaveWindowAt(OvWaveRec *wave, OvConfigRec *config, int data_type, int x, int y,
                                  double offset_s, double length_s);
OvWindowRec *ovCreateWaveWindow(OvWaveRec *wave, OvConfigRec *config, int data_type, double offset_s,
                                double length_s);
OvWindowRec *xovNewWindowRec(OvConfigRec *config, int data_type);
// The clipboard window: an ordinary wave window, made hidden at start-up.
OvWindowRec *ovCreateClipboardWindow(OvConfigRec *config);
void ovSetWaveWithRegion(OvWindowRec *window, OvWaveRec *wave, double offset_s, double length_s);
void ovSetWave(OvWindowRec *window, OvWaveRec *wave);
void ovSetWindowTitle(OvWindowRec *window);
void ovUpdateSameFileIndex(OvWindowRec *window);
void ovResetWindow(OvWindowRec *window, int in_thread);
void ovRefreshWindowWave(OvWindowRec *window);
// Takes the wave out of its sub-area, frees its whole undo chain and sets
// *wave_field to NULL.
void ovDestroyWindowWave(OvWindowRec *window, OvWaveRec **wave_field);
// Frees the record; the frame's destroy callback calls it.
void ovDestroyWindow(OvWindowRec *window);
// Tells, over the window, what the read of the document it shows found
// amiss: a file shorter than its header says, tags cut to their fields.
// The opens call it once the window shows the document.
void ovTellReadWarnings(OvWindowRec *window);
// Every wave window whose frame still lives, the hidden clipboard window
// too, in the order of the toolkit's window list. A closed window's record
// is gone: a pointer kept from before is only compared with these.
std::vector<OvWindowRec *> ovLiveWindows(void);

// What an open does when no plug-in knows the file.
enum OvOpenFallback {
    OV_OPEN_NO_FALLBACK = 0,  // the open fails
    OV_OPEN_SETTINGS_FORMAT,  // the settings' file format, as time data
    OV_OPEN_ASK_FORMAT,       // the raw-format dialog asks; the data type stays
    OV_OPEN_ASK_FORMAT_DETECT // the raw-format dialog asks; its format tells the data type
};
// How to read a file: the raw format tried first (NULL: the plug-ins
// decide), the detail flag of the new document, the data type it is shown
// as unless a raw format tells, and the fallback.
struct OvOpenRequest {
    const char *format;
    int detail_flag;
    int data_type;
    int fallback; // OvOpenFallback
};
// The document of path read as the request says; NULL when it cannot be
// opened (the user was told, or cancelled the raw-format dialog, which is
// reached through the window's menu hooks). *data_type: how to show it.
OvWaveRec *ovOpenDocument(OvConfigRec *config, const char *path, const OvOpenRequest *request,
                          int *data_type);

int ovIsFrequencyFormat(OvConfigRec *config);
// The open error for path with the cause of this thread's last failed
// open after it (a folder, no permission, a damaged header ...).
void ovDisplayOpenError(const char *path);
