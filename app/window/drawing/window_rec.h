#pragma once
// The wave window's record: one per window showing a document (or
// nothing: the empty window the next open fills, or the clipboard window),
// with its sub-areas (horizontal bands of the canvas, one wave each), and
// the few questions about them that drawing asks. The window's life cycle
// is window.h and window_close.h, its sub-areas sub_area.h, the clipboard
// window and the predicates that menus and commands ask clipboard_window.h.
//
// The record is the user data of its frame. Windows are created, changed
// and closed on the GUI thread; the view fields (offset, length, selection,
// cursor) are guarded against the play and worker callbacks by the
// window's own mutex.

#include <cstdint>

struct AxComponent;
struct OvConfigRec;
struct OvInfoAreaRec;
struct OvScaleTextBox;
struct OvWaveRec;

// Data types of a window.
#define OV_WINDOW_TIME_DATA 0
#define OV_WINDOW_FREQUENCY_DATA 1

// Window names that are not file names.
#define OV_UNTITLED_WINDOW_NAME "Untitled"
#define OV_CLIPBOARD_WINDOW_NAME "Clipboard"
#define OV_EMPTY_WINDOW_NAME "orvane"

// Spectrogram kinds (the window's specgram_config_flag): bit 1 narrow band,
// bit 2 wide band, bit 4 liftered (smoothed), bit 8 constant-Q.
#define OV_SPECGRAM_KIND_NARROW 1
#define OV_SPECGRAM_KIND_WIDE 2
#define OV_SPECGRAM_KIND_LIFTER 4
#define OV_SPECGRAM_KIND_NARROW_SMOOTHED 5
#define OV_SPECGRAM_KIND_CQT 8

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
    // The boxes of the amplitude and time labels its image shows (owned,
    // axFree), from its last full drawing.
    OvScaleTextBox *scale_texts;
    int num_scale_texts;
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

// --- What drawing asks of the record ---

// A band with a wave and a positive height.
int ovIsSubAreaVisible(OvSubAreaRec *area);
// No band before (after) area holds a wave or takes height.
int ovIsFirstVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area);
int ovIsLastVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area);
// No window, or its document is none.
int ovIsWindowWaveNone(OvWindowRec *window);
