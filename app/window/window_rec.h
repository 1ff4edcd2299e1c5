#pragma once
// The wave window: one record per window showing a document (or nothing:
// the empty window the next open fills, or the clipboard window), its
// sub-areas (horizontal bands of the canvas, one wave each), its life
// cycle from opening a file to closing with the save prompts, and the
// small predicates that menus and commands ask of windows.
//
// The record is the user data of its frame. Windows are created, changed
// and closed on the GUI thread; the view fields (offset, length, selection,
// cursor) are guarded against the play and worker callbacks by the
// window's own mutex.

#include <cstdint>

struct AxComponent;
struct OvConfigRec;
struct OvInfoAreaRec;
struct OvWaveRec;

// Data types of a window.
#define OV_WINDOW_TIME_DATA 0
#define OV_WINDOW_FREQUENCY_DATA 1

// Window names that are not file names.
#define OV_UNTITLED_WINDOW_NAME "Untitled"
#define OV_CLIPBOARD_WINDOW_NAME "Clipboard"
#define OV_EMPTY_WINDOW_NAME "orvane"

// One horizontal band of a wave window's canvas showing one wave. The
// geometry is in pixels; a band with a wave and a positive height is
// visible.
struct OvSubAreaRec {
    OvWaveRec *wave; // NULL for a free band
    int specgram_flag;
    int64_t drawn_pos; // values drawn so far; 0: nothing yet
    double y_d;
    double height_d;
    double channel_height;  // max(height_d / channels, 20)
    int scale_labels_right; // right edge of the amplitude labels last drawn; 0: none
    OvSubAreaRec *prev;
    OvSubAreaRec *next;
};

// Positions and lengths are points of the document; _d fields are pixel
// positions; -1 means none.
struct OvWindowRec {
    char *name;
    int data_type;
    int same_file_index;
    int64_t scroll_coef;
    int width;
    int height;
    int overview_width;
    int overview_draw_height;
    int meter_width;
    double draw_width;
    double keys_width;
    double keys_height;
    int64_t play_point;
    double amp_min, amp_max; // amp_min >= amp_max: automatic
    // The selection: sel_st .. sel_ed in points, sel_st_d .. sel_ed_d in
    // pixels; selecting is 1 while a drag draws it, drag_selection while
    // the whole of it is dragged. Its channel is the wave's sel_channel, the
    // anchor of the drag the canvas input's.
    int selecting;
    int drag_selection;
    int64_t sel_st, sel_ed;
    int sel_st_d, sel_ed_d;
    int64_t point;
    int point_d;
    double point_f;
    double prev_point_f;
    OvSubAreaRec *cur_sub_area;
    int target_channel;
    int target_order;
    int active_label;
    int64_t offset, length;
    OvWaveRec *wave; // the current version of the document
    int cb_return;
    int specgram_config_flag;
    int specgram_type;
    OvWaveRec *specgram;
    int num_sub_area;
    OvSubAreaRec *first_sub_area;
    OvSubAreaRec *last_sub_area;
    int visible_flag;
    int analysis_flag;
    int loop_play;
    int sync_play;
    int pause_play;
    int draw_label;
    int specgram_flag;
    int draw_vertical_keys, draw_horizontal_keys;
    int detail_flag;
    int log_axis;
    int info_area_flag;
    int autosave_label_flag;
    int scroll_lock;
    int num_blocked; // under the blocked document's wave mutex
    int label_drag;
    int label_support_flags;
    int sbl_flag;
    OvWaveRec *sbl_piece;
    int y_sign;
    OvConfigRec *config;

    // Components ("mainWindow", "waveBox", ...) and the menu and tool
    // items that change at run time.
    AxComponent *frame;
    AxComponent *wave_box;
    AxComponent *overview_canvas;
    AxComponent *canvas;
    AxComponent *wave_image;
    AxComponent *hscroll;
    AxComponent *vscroll;
    AxComponent *tool_bar;
    AxComponent *info_box;
    AxComponent *drawing_plugin_submenu;
    AxComponent *undo_menu_item;
    AxComponent *redo_menu_item;
    AxComponent *time_format_submenu;
    AxComponent *log_frequency_axis_menu_item;
    AxComponent *specgram_submenu;
    AxComponent *loop_play_menu_item;
    AxComponent *loop_play_tool_item;
    AxComponent *sync_play_menu_item;
    AxComponent *sync_play_tool_item;
    AxComponent *pause_cursor_menu_item;
    AxComponent *pause_cursor_tool_item;

    OvInfoAreaRec *info_area;
    OvWindowRec *related_window;
    void *window_mutex; // the window's own mutex (base/mutex.h)
};

// --- Life cycle ---

// Opens a file into a window (the empty one when it exists); with a NULL or
// empty path opens the empty window when no window exists. Seconds; -1:
// the whole file.
void ovCreateWindow(const char *path, const char *label_file, int region_flag, OvConfigRec *config,
                    double offset_s, double length_s);
OvWindowRec *ovCreateWaveWindowAt(OvWaveRec *wave, OvConfigRec *config, int data_type, int x, int y,
                                  double offset_s, double length_s);
OvWindowRec *ovCreateWaveWindow(OvWaveRec *wave, OvConfigRec *config, int data_type, double offset_s,
                                double length_s);
OvWindowRec *xovNewWindowRec(OvConfigRec *config, int data_type);
void ovUpdateMeterWidth(OvWindowRec *window);
void ovInitVscroll(OvWindowRec *window);
void ovUpdateVscroll(OvWindowRec *window);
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

// --- Prompts (responses: 1 cancel, 2 yes, 3 no) ---

int ovDisplaySaveErrorPrompt(OvWindowRec *window, int closing);
int ovDisplaySaveChangesPrompt(OvWindowRec *window, int label_flag, int region_flag);
// 0 when the user cancelled, 1 to go on closing.
int ovDisplayClosePrompt(OvWindowRec *window, int label_flag, int region_flag);
// 1 when closed (or turned into the empty window), 0 when cancelled.
int ovCloseWindow(OvWindowRec *window, int quit_flag, int keep_last);
int ovCloseWindowAlways(OvWindowRec *window, int quit_flag);
// Closing every window, asked from window: refused at once, with the
// processing warning and before anything closes, while any of them runs a
// process or is blocked by one (closing would stop half-way). 1 when all
// may be asked to close.
int ovMayCloseAllWindows(OvWindowRec *window);
// Before the window's document is given up for another (an open into this
// window): the questions closing asks for a modified or unsaved document
// and its changed labels. 1 when it may go, 0 when the user cancelled.
int ovConfirmDiscardWindowWave(OvWindowRec *window);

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

// --- Sub-areas ---

OvSubAreaRec *ovNewSubArea(OvWindowRec *window);
void ovRemoveSubArea(OvWindowRec *window, OvSubAreaRec *area);
OvSubAreaRec *ovSetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag, int force_flag);
int ovUnsetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave);
OvSubAreaRec *ovSetWaveToFirstSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag);
OvSubAreaRec *ovReplaceSubAreaWave(OvWindowRec *window, OvWaveRec *old_wave, OvWaveRec *new_wave,
                                   int specgram_flag);
OvSubAreaRec *ovFindWaveSubArea(OvWindowRec *window, OvWaveRec *wave);
int ovIsSubAreaVisible(OvSubAreaRec *area);
int ovGetSubAreaSpecgramFlag(OvSubAreaRec *area);
int ovClearDrawnPos(OvWindowRec *window, OvWaveRec *wave);
int ovClearAllDrawnPos(OvWindowRec *window);
int ovGetNumWaveSubArea(OvWindowRec *window);
int ovGetNumVisibleWaveSubArea(OvWindowRec *window);
OvSubAreaRec *ovGetNextWaveSubArea(OvWindowRec *window, OvSubAreaRec *area);
int ovIsFirstVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area);
int ovIsLastVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area);
double ovUpdateWaveSubAreaSize(OvWindowRec *window);

// --- Clipboard window and window predicates ---

OvWindowRec *ovCreateClipboardWindow(OvConfigRec *config);
// The "clipboard" menu item; data is the settings record.
void ovPopupClipboardWindowCB(AxComponent *item, void *data);
int ovIsClipboardWindow(OvWindowRec *window);
int ovIsClipboardWindowVisible(OvWindowRec *window);
int ovIsClipboardEmpty(OvWindowRec *window);
int ovPopupWindow(OvWindowRec *window, int x, int y);
int ovIsWindowWaveNone(OvWindowRec *window);
int ovIsWindowLabelNone(OvWindowRec *window);
int ovIsWindowProcessing(OvWindowRec *window);
int ovIsVisible(OvWindowRec *window);
int ovIsWindowPlayable(OvWindowRec *window);
int ovNeedWindowProcessBlock(OvWindowRec *window, OvWindowRec *other);
int ovIsSpectrogramShown(OvWindowRec *window);
int ovAlwaysFalse(void);
