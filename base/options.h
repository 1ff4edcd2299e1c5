#pragma once
// Command-line options: one static table describes every setting of a
// program; the options object built from it applies defaults, the setup
// file and the command line, collects the file arguments and prints the
// usage text, a help line and a manual page.

#include <cstdint>

#include "base/types.h"

// Value types (low byte of an option's type word).
#define AX_TYPE_BOOLEAN 1
#define AX_TYPE_STRING 2
#define AX_TYPE_INT 3
#define AX_TYPE_SHORT 4
#define AX_TYPE_LONG 5
#define AX_TYPE_FLOAT 6
#define AX_TYPE_DOUBLE 7
#define AX_TYPE_CHAR 8
#define AX_TYPE_STRING_A 9
#define AX_TYPE_SELECT 10

// Dialog flags (high byte of the type word).
#define AX_TYPE_EDITABLE 0x100
#define AX_TYPE_LIST 0x200
#define AX_TYPE_COMBO 0x400
#define AX_TYPE_DESCRIPTION 0x1000
#define AX_TYPE_HIDDEN 0x2000

// Size of option texts, labels and the help message (text plus
// terminator); also the least size of an AX_TYPE_STRING_A array.
#define AX_OPTION_TEXT_SIZE 192

// One row of an option table. label: '|'-separated parts: 0 the setup
// key, 1 the dialog title, 2 field offset, 3 field size, 4 unit text.
// default_value: a text, or a '|' list of choices where the item that
// starts with '@' is the value.
typedef struct AxOption {
    const char *flag;
    const char *subflag;
    const char *description;
    const char *label;
    intptr_t type;
    void *value;
    const char *default_value;
} AxOption;

typedef struct AxOptions {
    char *progname;
    int section;
    int num_option;
    AxOption *option;
    int table_copied;
    int num_file;
    const char **file_labels;
    char **files;
    int *given;
    int arg_index;
    int num_collected;
    int file_index;
    int ignore_unknown;
    int num_file_slots;
} AxOptions;

AxOptions *_axGetOptions(int argc, char **argv, int num_option, AxOption *table, int num_file,
                         const char **file_labels);
void axGetOptionsValue(int argc, char **argv, AxOptions *options);
char *axGetOptionValue(int argc, char **argv, AxOptions *options);
char *axGetFile(AxOptions *options);
int axSetOptionsFromArgs(int count, char **args, AxOptions *options);
int axConvertOptionValue(AxOption *option, const char *value);
int axGetOptionValueString(AxOption *option, char *buf, int size);
char *xaxGetOptionLabel(AxOption *option, int n);
char *xaxGetOptionValueItem(const char *text, int n);
int axEqOptionType(int type, int code);
int axGetNumOption(AxOptions *options);
AxOption *axGetOptionTable(AxOptions *options);
AxOptions *axSetIgnoreUnknownOption(AxOptions *options, int flag);
void axSetManualSection(AxOptions *options, int section);
void axSetUsageLabelWidth(int width);
void axSetHelpMessage(int *help_flag, const char *format, ...) AX_PRINTF(2, 3);
char *axGetHelpMessage(void);
void axPrintUsage(void);
void axPrintUsageHeader(void);
void axPrintOptionUsage(AxOption *option);
void axPrintOptionsUsage(AxOptions *options);
void axPrintOptionsAndExit(void);
void axPrintHelp(void);
void axPrintHelpHeader(void);
void axPrintManPage(AxOptions *options, const char *description, const char *author);
void axPrintOptionError(const char *format, ...) AX_PRINTF(1, 2);
void axCheckNumFile(AxOptions *options);
AxOptions *axAllocOptions(int num_option, AxOption *table);
AxOptions *axAllocOptionsCopy(int num_option, AxOption *table);
AxOptions *initOptions(int num_option, AxOption *table);
void axFreeOptions(AxOptions *options);
void axFreeOptionsValues(AxOptions *options, int free_strings);

// The process's global options (the first object _axGetOptions made), or
// NULL.
AxOptions *_axGetGlobalOptions(void);
// Value text for the setup file: numbers in a form that reads back to the
// same value.
int _axGetOptionSetupString(AxOption *option, char *buf, int size);
// axConvertOptionValue for a value read from the setup file: texts and
// characters are taken whole (the file keeps them escaped, as written).
int _axConvertSetupValue(AxOption *option, const char *value);
