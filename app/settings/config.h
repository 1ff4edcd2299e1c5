#pragma once
// The settings record: every user setting of the application, filled from
// the option table (defaults, then the setup file, then the command line)
// and completed by the derived settings after the options are read. Other
// code reads and writes its fields directly.

#include <cstdint>

#include "base/options.h"

struct OvWaveStateRec;
struct OvTopLevelRec;

// Size of a text field (with terminator).
#define OV_CONFIG_TEXT_SIZE 8192
// Size of the "-label" file name (with terminator).
#define OV_LABEL_FILE_SIZE 256
// Rows of the option table.
#define OV_NUM_OPTIONS 116

struct OvConfigRec {
    int use_default;
    int use_lowlevel_thread;
    int use_play;
    int use_loop_play;
    int use_sync_play;
    int play_draw;
    int pause_cursor;
    int alt_ctrl_swap;
    int scroll_left_by_wheel_down;
    int no_tool_bar;
    int draw_detail;
    int log_frequency_axis;
    int display_overview;
    int display_meter;
    int draw_selection_times;
    int draw_selection_length;
    int link_region_label;
    int erase_label_prompt;
    int show_dialog_in_first_label_save;
    int add_default_label_suffix_for_save_as;
    int display_info_area;
    int display_freq_info_area;
    int analysis_new_window;
    int draw_piano_keys_for_specgram;
    int draw_piano_keys_for_spectrum;
    int vertical_piano_keys_right;
    int horizontal_piano_keys_top;
    int spectrogram_simplified;
    int spectrogram_gray_scale;
    int draw_scale;
    int draw_grid;
    int analysis_type_code;
    int cqt_analysis_type_code;
    int window_type_code;
    int raw_num_channel;
    int num_channel;
    int raw_samp_bit;
    int bits_per_sample;
    int raw_num_order;
    int audio_buffer_size;
    int window_width;
    int window_height;
    int print_width;
    int print_height;
    int freq_width;
    int freq_height;
    int overview_height;
    int info_area_width;
    int meter_range;
    int spectrogram_range;
    int spectrogram_limit_threshold;
    int32_t fft_length;
    int32_t max_fft_length;
    double lifter;
    double shift;
    double frame;
    double wide_frame;
    double narrow_frame;
    double raw_samp_freq;
    double samp_freq;
    int mid_C_octave_index;
    int pause_play_sync_pos;
    double pause_play_step_time;
    char analysis_type[OV_CONFIG_TEXT_SIZE];
    char window_type[OV_CONFIG_TEXT_SIZE];
    char raw_file_format[OV_CONFIG_TEXT_SIZE];
    char file_format[OV_CONFIG_TEXT_SIZE];
    char play_command[OV_CONFIG_TEXT_SIZE];
    char temp_dir[OV_CONFIG_TEXT_SIZE];
    int autosave_label_fullpath;
    int autosave_by_drop;
    int autosave_id_type;
    char autosave_dir[OV_CONFIG_TEXT_SIZE];
    char autosave_id_prefix[OV_CONFIG_TEXT_SIZE];
    char autosave_label_suffix[OV_CONFIG_TEXT_SIZE];
    int sbl_naming_rule;
    int sbl_index_from_1st;
    int sbl_illegal_char_to_space;
    int sbl_data_as_filename;
    int sbl_no_overwrite_prompt;
    int sbl_create_window;
    char sbl_naming_custom_format[OV_CONFIG_TEXT_SIZE];
    char sbl_naming_repetition_suffix_format[OV_CONFIG_TEXT_SIZE];
    char wave_fg[OV_CONFIG_TEXT_SIZE];
    char wave_bg[OV_CONFIG_TEXT_SIZE];
    char point_fg[OV_CONFIG_TEXT_SIZE];
    char string_fg[OV_CONFIG_TEXT_SIZE];
    char label_fg[OV_CONFIG_TEXT_SIZE];
    char scale_fg[OV_CONFIG_TEXT_SIZE];
    char canvas_font[OV_CONFIG_TEXT_SIZE];
    int time_format;
    int freq_format;
    int percent_amplitude;
    int raw_format_given;
    OvWaveStateRec *wave_state;
    OvTopLevelRec *top_level;
};

// The program's settings. Owned by the GUI thread (start-up, preference
// dialog, menus); worker threads only read them. No lock.
extern OvConfigRec ovConfig;

// Variables of option rows outside both records: the display offset and
// length in seconds (-1.0: the whole file), the "-label" file and its
// "-reg" flag, the debug level (-1: not given) and the help flag. Written
// only while the options are read, on the main thread.
extern double ovDisplayOffset;
extern double ovDisplayLength;
extern char ovLabelFile[OV_LABEL_FILE_SIZE];
extern int ovRegionLabelFlag;
extern int ovDebugLevel;
extern int ovHelpFlag;

// The option table that binds the variables above, the settings record
// and the engine state to flags and setup keys.
extern AxOption OvOptionTable[OV_NUM_OPTIONS];

// Puts the initial values (before any option is read) into a settings
// record whose engine state is state.
void ovInitConfigRec(OvConfigRec *config, OvWaveStateRec *state);
// Puts every option variable (settings, engine state and the separate
// variables) back to its initial value.
void ovResetOptionVariables(void);

// Completes the settings after the options are read: limits, the raw
// format fallbacks, the analysis and window codes and the engine state's
// copies with the temporary folder. thread_safe is the GUI toolkit's
// thread-safe flag. 0 when no temporary folder could be set, else 1.
int ovDeriveSettings(OvConfigRec *config, OvWaveStateRec *state, int thread_safe);
