/*
 * Turns default texts, a setup file and the command line into values in the program's own
 * variables, driven by a table of option rows that point at them. _axGetOptions stores the
 * defaults and reads the setup file; axGetOptionValue or axGetOptionsValue then walks the
 * arguments, so later sources replace earlier ones. Arguments that are not options are collected
 * as files for axGetFile. The first set of options made by _axGetOptions becomes global_options,
 * which the usage, help and error printers read and an exit callback frees. Those printers end the
 * program through axExit.
 */
#include "base/options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/exit.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/kanji/multibyte.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/setup.h"

namespace {

// Process-wide option state; set up on the main thread during start-up,
// no lock.
AxOptions *global_options = nullptr;
// Smallest width of the flag column in the usage text; longer entries push the colon to the right
// and are not cut.
int usage_label_width = 32;
char help_message[AX_OPTION_TEXT_SIZE];
// Points at a variable of the caller, which optionStep reads after each argument, so it must live
// as long as arguments are processed.
int *help_flag_variable = nullptr;

const int kUsagePartSize = 256;

// The low byte of a type is its kind of value; the byte above it can carry flags, which
// axEqOptionType tests.
int lowType(intptr_t type) { return static_cast<int>(type & 0xff); }
bool hasText(const char *text) { return text != nullptr && text[0] != '\0'; }

// Texts a program wrote itself come back whole from its setup file: a '|'
// or '@' in a file name or a command is part of the value there.
bool isTakenWhole(int type)
{
    return type == AX_TYPE_STRING || type == AX_TYPE_STRING_A || type == AX_TYPE_CHAR;
}

// At most 191 bytes of text, ending on a whole character.
std::string cutToOptionText(const char *text)
{
    const size_t most = AX_OPTION_TEXT_SIZE - 1;
    if (strnlen(text, most + 1) <= most) return text;
    // Steps back until the first dropped byte is the start of a character, so the kept part ends
    // on a whole one.
    size_t cut = most;
    while (cut > 0 && axIsTrailByteAtMB(text, static_cast<int>(cut))) cut--;
    return std::string(text, cut);
}

// The value a text stands for: the item marked with '@' of a '|' list,
// else the text up to its first '|'.
std::string chooseValue(const char *text)
{
    const char *start = text;
    // The loop below finds a mark only after a '|', so a mark on the first item is handled here.
    // For "10|@20|30" the loop finds the '|' at index 2 and the '@' behind it, and the result is
    // "20"; with several marks the first one counts.
    if (text[0] == '@') {
        start = text + 1;
    } else {
        for (const char *rest = text;;) {
            int bar = _axFindFirstByte(rest, '|');
            if (bar < 0) break;
            if (rest[bar + 1] == '@') {
                start = rest + bar + 2;
                break;
            }
            rest += bar + 1;
        }
    }
    int bar = _axFindFirstByte(start, '|');
    return bar < 0 ? std::string(start) : std::string(start, static_cast<size_t>(bar));
}

// Out-of-range numbers go to the nearest limit: "70000" for a short gives 32767. Text after the
// digits is ignored, and text without a leading number gives 0 before clamping.
long toLong(const char *text, long low, long high)
{
    long value = strtol(text, nullptr, 10);
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// True is any text that starts with a capital T, or exactly "1", "ON" or "On". Everything else is
// false, including "true" and "on".
int toBoolean(const char *text)
{
    return text[0] == 'T' || strcmp(text, "1") == 0 || strcmp(text, "ON") == 0 || strcmp(text, "On") == 0;
}

void setString(AxOption *option, const std::string &text, bool initial)
{
    char **variable = static_cast<char **>(option->value);
    // The initial store overwrites the pointer without freeing it, so the variable may hold
    // anything before. Later stores free it, so a string row without a default must start with
    // null or a block from the heap.
    if (!initial) axFree(*variable);
    *variable = xaxStrClone(text.c_str());
}

// Returns how many arguments after the flag the value used: 0 for a boolean, 1 for the other
// kinds, -1 for an unknown type. optionStep advances by this number.
int storeValue(AxOption *option, const std::string &text, bool initial)
{
    void *value = option->value;
    const char *digits = text.c_str();
    int type = static_cast<int>(option->type);
    if (axEqOptionType(type, AX_TYPE_INT)) {
        *static_cast<int *>(value) = static_cast<int>(toLong(digits, INT_MIN, INT_MAX));
    } else if (axEqOptionType(type, AX_TYPE_SHORT)) {
        *static_cast<int16_t *>(value) = static_cast<int16_t>(toLong(digits, INT16_MIN, INT16_MAX));
    } else if (axEqOptionType(type, AX_TYPE_LONG)) {
        *static_cast<int32_t *>(value) = static_cast<int32_t>(toLong(digits, INT32_MIN, INT32_MAX));
    } else if (axEqOptionType(type, AX_TYPE_FLOAT)) {
        *static_cast<float *>(value) = strtof(digits, nullptr);
    } else if (axEqOptionType(type, AX_TYPE_DOUBLE)) {
        *static_cast<double *>(value) = strtod(digits, nullptr);
    } else if (axEqOptionType(type, AX_TYPE_CHAR)) {
        *static_cast<char *>(value) = text[0];
    } else if (axEqOptionType(type, AX_TYPE_STRING)) {
        setString(option, text, initial);
    } else if (axEqOptionType(type, AX_TYPE_STRING_A)) {
        // The variable behind this type must be an array of at least AX_OPTION_TEXT_SIZE bytes,
        // since no size comes with it.
        axStrCopy(static_cast<char *>(value), AX_OPTION_TEXT_SIZE, digits);
    } else if (axEqOptionType(type, AX_TYPE_BOOLEAN)) {
        *static_cast<int *>(value) = toBoolean(digits);
    } else {
        axWarning("Unknown option data type.\n");
        return -1;
    }
    return axEqOptionType(type, AX_TYPE_BOOLEAN) ? 0 : 1;
}

// Handles a null or empty text. The two string kinds are emptied and other variables keep their
// value. The result is -1 in every case, which optionStep takes as a missing value; the callers
// that store defaults ignore it.
int clearValue(AxOption *option, bool initial)
{
    if (option->value == nullptr) return -1;
    if (axEqOptionType(static_cast<int>(option->type), AX_TYPE_STRING)) {
        char **variable = static_cast<char **>(option->value);
        if (!initial) axFree(*variable);
        *variable = nullptr;
    } else if (axEqOptionType(static_cast<int>(option->type), AX_TYPE_STRING_A)) {
        static_cast<char *>(option->value)[0] = '\0';
    }
    return -1;
}

// How a text becomes a value: through the choice rule of the command line
// and the defaults, or taken whole as the setup file keeps it.
enum class Reading { kChoice, kWhole };

// An allocated string has room for any text; every other value keeps at
// most 191 bytes.
std::string valueFor(int type, const char *text, Reading reading)
{
    std::string value =
        reading == Reading::kWhole && isTakenWhole(type) ? std::string(text) : chooseValue(text);
    return type == AX_TYPE_STRING ? value : cutToOptionText(value.c_str());
}

int convertOptionValue(AxOption *option, const char *text, bool initial, Reading reading = Reading::kChoice)
{
    if (option == nullptr) return -1;
    if (!hasText(text)) return clearValue(option, initial);
    int type = lowType(option->type);
    // The text is copied here before setString frees the old string, so an option can be set from
    // its own current value.
    std::string value = valueFor(type, text, reading);
    // A row without a variable still reports its argument as used, so the value is not taken for a
    // file name.
    if (option->value == nullptr) return type == AX_TYPE_BOOLEAN ? 0 : 1;
    return storeValue(option, value, initial);
}

// Returns the index of the first row whose flag or subflag equals the argument, or -1. For boolean
// rows a leading '+' stands in for the flag's own first character, so "+v" finds "-v".
int flagEq(AxOptions *options, const char *argument)
{
    for (int i = 0; i < options->num_option; i++) {
        const AxOption &row = options->option[i];
        if ((hasText(row.flag) && strcmp(row.flag, argument) == 0) ||
            (hasText(row.subflag) && strcmp(row.subflag, argument) == 0)) {
            return i;
        }
        if (row.type != AX_TYPE_BOOLEAN || argument[0] != '+') continue;
        if ((hasText(row.flag) && strcmp(row.flag + 1, argument + 1) == 0) ||
            (hasText(row.subflag) && strcmp(row.subflag + 1, argument + 1) == 0)) {
            return i;
        }
    }
    return -1;
}

// A boolean flag uses no further argument and flips relative to 1: "-v" turns 1 into 0 and
// anything else into 1, so it switches off an option that is on by default, and giving it twice
// restores 1. "+v" leaves 1 as it is and turns anything else into 0.
int setOptionValue(AxOption *row, const char *argument, const char *next)
{
    if (lowType(row->type) != AX_TYPE_BOOLEAN) return convertOptionValue(row, next, false);
    if (row->value != nullptr) {
        int *variable = static_cast<int *>(row->value);
        bool plus = argument[0] == '+';
        if (*variable != 1) {
            *variable = plus ? 0 : 1;
        } else {
            *variable = plus ? 1 : 0;
        }
    }
    return 0;
}

// Stores an argument as an owned string in the next slot. "-" is kept as written, other names pass
// through xaxGetExactName. Arguments beyond the slots are dropped.
void collectFile(AxOptions *options, const char *argument)
{
    if (options->files == nullptr || options->num_collected >= options->num_file_slots) return;
    char *file = strcmp(argument, "-") == 0 ? xaxStrClone(argument) : xaxGetExactName(argument);
    axFree(options->files[options->num_collected]);
    options->files[options->num_collected++] = file;
}

enum class Step { kHandled, kNoneLeft, kEnded };

// One argument; kEnded when the usage text or the help ended the program
// (the options may be gone then).
Step optionStep(int argc, char **argv, AxOptions *options, char **handled)
{
    int index = options->arg_index;
    if (index >= argc || argv[index] == nullptr) return Step::kNoneLeft;
    char *argument = argv[index];
    *handled = argument;
    int row = flagEq(options, argument);
    if (row >= 0) {
        const char *next = index + 1 < argc ? argv[index + 1] : nullptr;
        int result = setOptionValue(&options->option[row], argument, next);
        if (result == -1) {
            axPrintUsage();
            return Step::kEnded;
        }
        // One step for the flag plus the arguments its value used: "-n 5" at index 3 moves on to
        // index 5, a boolean flag to index 4.
        options->arg_index += result + 1;
    } else {
        // A lone "-" is no option and is collected as a file, as is an unknown argument that
        // starts with '+'.
        if (argument[0] == '-' && argument[1] != '\0') {
            if (!options->ignore_unknown) {
                axPrintOptionError("Unknown option %s", argument);
                return Step::kEnded;
            }
        } else {
            collectFile(options, argument);
        }
        options->arg_index++;
    }
    // Checked after every argument, so the help flag takes effect before later arguments can cause
    // an error. It needs a help message to have been set.
    if (help_message[0] != '\0' && help_flag_variable != nullptr && *help_flag_variable == 1) {
        axPrintHelp();
        return Step::kEnded;
    }
    return Step::kHandled;
}

void printTo(const char *format, ...) AX_PRINTF(1, 2);
void printTo(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(axGetStdOut(), format, args);
    va_end(args);
}

std::string valueTextFor(AxOption *option)
{
    char text[AX_OPTION_TEXT_SIZE];
    if (!axGetOptionValueString(option, text, sizeof(text))) return "";
    return text;
}

std::string labelKey(AxOption *option)
{
    char *key = xaxGetOptionLabel(option, 0);
    std::string result = key != nullptr ? key
                                        : "?"
                                          "?"
                                          "?";
    axFree(key);
    return result;
}

bool variableIsSet(const AxOption *option) { return *static_cast<const int *>(option->value) != 0; }

// Builds the left column of a usage line: "-n count[5]" for a value, "-v  (key[True])" for a
// boolean with a label. The bracket shows what the variable holds now, not the default text. The
// flag must not be null, which axPrintOptionUsage checks.
std::string usageLineText(AxOption *option)
{
    std::string head = option->flag;
    if (hasText(option->subflag)) head += std::string(" ") + option->subflag;
    bool has_label = hasText(option->label);
    std::string key = labelKey(option);
    if (lowType(option->type) == AX_TYPE_BOOLEAN) {
        if (!has_label) return head;
        if (option->value == nullptr) return head + "  (" + key + ")";
        return head + "  (" + key + (variableIsSet(option) ? "[True])" : "[False])");
    }
    std::string value =
        option->value != nullptr && hasText(option->default_value) ? valueTextFor(option) : std::string();
    if (!value.empty()) return head + " " + key + "[" + value + "]";
    return head + " " + key;
}

std::string filePart(const AxOptions *options)
{
    std::string part;
    for (int i = 0; i < options->num_file; i++) {
        const char *label = options->file_labels[i];
        part += std::string(" ") + (label != nullptr ? label : "");
    }
    // The list of file labels is cut to 255 bytes.
    if (part.size() >= static_cast<size_t>(kUsagePartSize)) part.resize(kUsagePartSize - 1);
    return part;
}

void printUsageHeaderOf(const AxOptions *options)
{
    if (!hasText(options->progname)) return;
    std::string files = filePart(options);
    if (options->num_option > 0) {
        printTo("usage: %s [options...]%s\n", options->progname, files.c_str());
        printTo("options:\n");
    } else {
        printTo("usage: %s%s\n", options->progname, files.c_str());
    }
}

// Formats into a fixed buffer, so messages are cut to AX_OPTION_TEXT_SIZE - 1 bytes; a null format
// or a formatting error gives an empty text. The caller keeps the duty to call va_end.
std::string formatText(const char *format, va_list args)
{
    char text[AX_OPTION_TEXT_SIZE];
    if (axVSNPrintf(text, sizeof(text), format, args) < 0) text[0] = '\0';
    return text;
}

void printHelpLine()
{
    if (global_options == nullptr) {
        printTo("%s\n", help_message);
        return;
    }
    std::string name = std::string(global_options->progname != nullptr ? global_options->progname : "") +
                       " (" + std::to_string(global_options->section) + ")";
    printTo("%-24s- %s\n", name.c_str(), help_message);
}

// Man-page text: every '-' written as "\-".
std::string manFlag(const char *flag)
{
    std::string result;
    // The length is tested before each character and not between the two bytes of an escape, so
    // the result can reach 191 bytes but never ends in half an escape.
    for (const char *p = flag; *p != '\0' && result.size() < 190; p++) {
        if (*p == '-') result += '\\';
        result += *p;
    }
    return result;
}

bool isBracketed(const char *label) { return label[0] == '<' || label[0] == '[' || label[0] == '{'; }

std::string manBracketed(const std::string &label)
{
    if (label.size() < 2) return " \\fI" + label + "\\fR";
    return std::string(" ") + label[0] + "\\fI" + label.substr(1, label.size() - 2) + "\\fR" + label.back();
}

void printManEntry(AxOption *option)
{
    if (!hasText(option->flag) || !hasText(option->description)) return;
    char *raw_key = xaxGetOptionLabel(option, 0);
    std::string key = raw_key != nullptr ? raw_key
                                         : "<"
                                           "?"
                                           "?"
                                           "?"
                                           ">";
    axFree(raw_key);
    std::string line = "\\fB" + manFlag(option->flag) + "\\fR";
    if (hasText(option->subflag)) line += ", \\fB" + manFlag(option->subflag) + "\\fR";
    if (lowType(option->type) == AX_TYPE_BOOLEAN) {
        if (hasText(option->label)) {
            if (option->value == nullptr) {
                line += " (\\fI" + key + "\\fR)";
            } else {
                line += " (\\fI" + key + (variableIsSet(option) ? "\\fR[True])" : "\\fR[False])");
            }
        }
    } else if (option->value != nullptr && option->default_value != nullptr) {
        std::string value = valueTextFor(option);
        line += " \\fI" + key + "\\fR" + (value.empty() ? "" : "[" + value + "]");
    } else if (isBracketed(key.c_str())) {
        line += manBracketed(key);
    } else {
        line += " \\fI" + key + "\\fR";
    }
    printTo(".TP\n%s\n%s\n", line.c_str(), option->description);
}

std::string manName(const AxOptions *options)
{
    std::string name = options != nullptr && hasText(options->progname) ? options->progname : "a.out";
    // The extension is compared without regard to case, so "Tool.EXE" gives "Tool"; a name that is
    // nothing but ".exe" is kept.
    if (name.size() > 4 && axStrCaseCmp(name.c_str() + name.size() - 4, ".exe") == 0) {
        name.resize(name.size() - 4);
    }
    return name;
}

std::string manFilePart(const AxOptions *options)
{
    std::string part;
    for (int i = 0; options != nullptr && i < options->num_file; i++) {
        const char *label = options->file_labels[i];
        if (label == nullptr) continue;
        // Labels that bring no bracket of their own are put between '<' and '>', and null labels
        // are left out.
        part += isBracketed(label) ? manBracketed(label) : std::string(" <\\fI") + label + "\\fR>";
    }
    return part;
}

void releaseGlobalOptions(void *options) { axFreeOptionsValues(static_cast<AxOptions *>(options), 1); }

// Tries the setup file under the name as given. If that is not read, a file with the same base
// name in the default directory is used, provided it exists.
void readSetupInto(AxOptions *options)
{
    const char *setup = axGetSetupFileName();
    if (!hasText(setup)) return;
    if (axReadSetup(setup, options)) return;
    const char *base = axGetBaseName(setup);
    if (base == nullptr) return;
    std::string beside_program = std::string(axGetDefaultDir()) + "/" + base;
    if (axIsFile(beside_program.c_str())) _axReadSetupAt(beside_program.c_str(), options);
}

} // namespace

AxOptions *_axGetGlobalOptions(void) { return global_options; }

// A null table forces the count to 0, so loops over the rows need no check of their own. arg_index
// starts at 1 to pass over the program name, and the given array has at least one entry even
// without rows.
AxOptions *axAllocOptions(int num_option, AxOption *table)
{
    auto *options = static_cast<AxOptions *>(xaxMalloc(sizeof(AxOptions)));
    memset(options, 0, sizeof(AxOptions));
    options->num_option = num_option > 0 && table != nullptr ? num_option : 0;
    options->option = table;
    options->section = 1;
    options->arg_index = 1;
    int marks = options->num_option > 0 ? options->num_option : 1;
    options->given = static_cast<int *>(xaxMalloc(marks * static_cast<int>(sizeof(int))));
    memset(options->given, 0, static_cast<size_t>(marks) * sizeof(int));
    return options;
}

// The rows are copied and belong to the options, which table_copied records for the release. The
// copy is shallow: texts and value pointers are still those of the original table, so both tables
// lead to the same variables.
AxOptions *axAllocOptionsCopy(int num_option, AxOption *table)
{
    if (num_option <= 0 || table == nullptr) return axAllocOptions(0, nullptr);
    auto *copy = static_cast<AxOption *>(xaxMalloc(num_option * static_cast<int>(sizeof(AxOption))));
    memcpy(copy, table, static_cast<size_t>(num_option) * sizeof(AxOption));
    AxOptions *options = axAllocOptions(num_option, copy);
    options->table_copied = 1;
    return options;
}

// Stores the defaults only: no command line or setup file is read, and the result does not become
// global_options.
AxOptions *initOptions(int num_option, AxOption *table)
{
    AxOptions *options = axAllocOptionsCopy(num_option, table);
    for (int i = 0; i < options->num_option; i++) {
        if (options->option[i].default_value != nullptr) {
            convertOptionValue(&options->option[i], options->option[i].default_value, true);
        }
    }
    return options;
}

// Releases the options and what they own. With free_strings set, the string variables of the
// program are freed as well and set to null, so they cannot be freed a second time through another
// table. This runs before the table goes, because the variables are reached through its rows.
void axFreeOptionsValues(AxOptions *options, int free_strings)
{
    if (options == nullptr) return;
    for (int i = 0; free_strings && i < options->num_option; i++) {
        AxOption &row = options->option[i];
        if (row.value != nullptr && lowType(row.type) == AX_TYPE_STRING) {
            char **variable = static_cast<char **>(row.value);
            axFree(*variable);
            *variable = nullptr;
        }
    }
    if (options->table_copied) axFree(options->option);
    axFree(options->progname);
    for (int i = 0; options->files != nullptr && i < options->num_file_slots; i++) {
        axFree(options->files[i]);
    }
    axFree(options->files);
    axFree(options->given);
    _axForgetCutSetupLines(options);
    // Without this, the exit callback would later free the same options again, and the usage
    // printers would read freed memory.
    if (options == global_options) {
        global_options = nullptr;
        axRemoveExitCallback(releaseGlobalOptions, options);
    }
    axFree(options);
}

void axFreeOptions(AxOptions *options) { axFreeOptionsValues(options, 0); }

// Works on the caller's table in place and keeps the pointer to the file labels, so both must
// outlive the options. Only the program name is copied. Arguments are not converted here; that is
// left to the later calls.
AxOptions *_axGetOptions(int argc, char **argv, int num_option, AxOption *table, int num_file,
                         const char **file_labels)
{
    AxOptions *options = axAllocOptions(num_option, table);
    const char *program = argc > 0 && argv != nullptr ? argv[0] : nullptr;
    const char *base = axGetBaseName(program);
    options->progname = xaxStrClone(base != nullptr ? base : "");
    // A single empty label means that the program takes no files.
    if (num_file == 1 && file_labels != nullptr && !hasText(file_labels[0])) num_file = 0;
    options->num_file = file_labels != nullptr ? num_file : 0;
    options->file_labels = file_labels;
    if (argc > 0) {
        // One slot per argument is enough, since each argument is collected at most once.
        options->files = static_cast<char **>(xaxMalloc(argc * static_cast<int>(sizeof(char *))));
        memset(options->files, 0, static_cast<size_t>(argc) * sizeof(char *));
        options->num_file_slots = argc;
    }
    for (int i = 0; i < options->num_option; i++) {
        if (table[i].default_value != nullptr) {
            convertOptionValue(&table[i], table[i].default_value, true);
        }
    }
    // Marks the rows named on the command line. This is done before readSetupInto, so the marks
    // are already in place while the setup file is read.
    for (int i = 1; argv != nullptr && i < argc && argv[i] != nullptr; i++) {
        int row = flagEq(options, argv[i]);
        if (row >= 0) options->given[row] = 1;
    }
    if (global_options == nullptr) {
        global_options = options;
        axAddExitCallback(releaseGlobalOptions, options);
    }
    readSetupInto(options);
    return options;
}

// Handles one flag together with its value, or one file, per call. Returns the argument it began
// with, which is the caller's own argv string and not a copy, and null when no argument is left.
char *axGetOptionValue(int argc, char **argv, AxOptions *options)
{
    if (options == nullptr || argv == nullptr) return nullptr;
    char *handled = nullptr;
    return optionStep(argc, argv, options, &handled) == Step::kHandled ? handled : nullptr;
}

void axGetOptionsValue(int argc, char **argv, AxOptions *options)
{
    if (options == nullptr || argv == nullptr) return;
    char *handled = nullptr;
    while (argc > 0 && optionStep(argc, argv, options, &handled) == Step::kHandled) {
    }
}

// Hands out the collected files in order, one per call, then null. The strings stay owned by the
// options and end with them.
char *axGetFile(AxOptions *options)
{
    if (options == nullptr || options->files == nullptr) return nullptr;
    if (options->file_index >= options->num_collected) return nullptr;
    return options->files[options->file_index++];
}

// Starts at index 0, as args holds no program name, and works more leniently than optionStep:
// unknown arguments are skipped and a missing value does not print the usage. The result tells
// about the last argument handled: 1 when it was an option that took a value, else 0.
int axSetOptionsFromArgs(int count, char **args, AxOptions *options)
{
    if (options == nullptr || args == nullptr) return 0;
    int result = 0;
    for (int i = 0; i < count && args[i] != nullptr; i++) {
        int row = flagEq(options, args[i]);
        if (row < 0) {
            result = 0;
            continue;
        }
        const char *next = i + 1 < count ? args[i + 1] : nullptr;
        result = setOptionValue(&options->option[row], args[i], next);
        if (result > 0) i += result;
        if (result < 0) result = 0;
    }
    return result;
}

int axConvertOptionValue(AxOption *option, const char *value)
{
    return convertOptionValue(option, value, false);
}

// Differs from axConvertOptionValue for string and character rows only: "a|b" is stored as it
// stands, while a number is still chosen from its list.
int _axConvertSetupValue(AxOption *option, const char *value)
{
    return convertOptionValue(option, value, false, Reading::kWhole);
}

int axGetOptionValueString(AxOption *option, char *buf, int size)
{
    if (option == nullptr || option->value == nullptr || buf == nullptr) return 0;
    const void *value = option->value;
    int type = static_cast<int>(option->type);
    char text[64];
    const char *result = text;
    if (axEqOptionType(type, AX_TYPE_BOOLEAN)) {
        result = *static_cast<const int *>(value) != 0 ? "True" : "False";
    } else if (axEqOptionType(type, AX_TYPE_INT)) {
        snprintf(text, sizeof(text), "%d", *static_cast<const int *>(value));
    } else if (axEqOptionType(type, AX_TYPE_SHORT)) {
        snprintf(text, sizeof(text), "%d", *static_cast<const int16_t *>(value));
    } else if (axEqOptionType(type, AX_TYPE_LONG)) {
        snprintf(text, sizeof(text), "%ld", static_cast<long>(*static_cast<const int32_t *>(value)));
    } else if (axEqOptionType(type, AX_TYPE_CHAR)) {
        snprintf(text, sizeof(text), "%c", *static_cast<const char *>(value));
    } else if (axEqOptionType(type, AX_TYPE_STRING)) {
        result = *static_cast<char *const *>(value);
        if (result == nullptr) result = "";
    } else if (axEqOptionType(type, AX_TYPE_STRING_A)) {
        result = static_cast<const char *>(value);
    } else if (axEqOptionType(type, AX_TYPE_FLOAT) || axEqOptionType(type, AX_TYPE_DOUBLE)) {
        double number = axEqOptionType(type, AX_TYPE_FLOAT) ? *static_cast<const float *>(value)
                                                            : *static_cast<const double *>(value);
        snprintf(text, sizeof(text), "%f", number);
        char *point = strchr(text, '.');
        if (point != nullptr) {
            // Trailing zeros go, but one digit after the point stays: 2.500000 becomes "2.5" and
            // 3.000000 becomes "3.0".
            char *end = text + strlen(text) - 1;
            while (end > point + 1 && *end == '0') *end-- = '\0';
        }
    } else {
        axWarning("Unknown option data type.\n");
        return 0;
    }
    axStrCopy(buf, size, result);
    return 1;
}

int _axGetOptionSetupString(AxOption *option, char *buf, int size)
{
    if (option == nullptr || option->value == nullptr || buf == nullptr) return 0;
    int type = static_cast<int>(option->type);
    bool is_float = axEqOptionType(type, AX_TYPE_FLOAT);
    if (axEqOptionType(type, AX_TYPE_BOOLEAN)) {
        // Only the value 1 is written as "True", the same value setOptionValue tests for.
        bool is_true = *static_cast<const int *>(option->value) == 1;
        return axStrCopy(buf, size, is_true ? "True" : "False") != nullptr;
    }
    if (!is_float && !axEqOptionType(type, AX_TYPE_DOUBLE)) return axGetOptionValueString(option, buf, size);
    double value =
        is_float ? *static_cast<const float *>(option->value) : *static_cast<const double *>(option->value);
    snprintf(buf, static_cast<size_t>(size), "%f", value);
    // The text is read back to see whether six decimals keep the value. 0.5 survives as
    // "0.500000"; 0.0000001 would come back as 0, so it is written again with 9 digits for a float
    // or 17 for a double, enough to restore any finite value.
    bool exact = is_float ? strtof(buf, nullptr) == static_cast<float>(value) : strtod(buf, nullptr) == value;
    if (!exact) snprintf(buf, static_cast<size_t>(size), is_float ? "%.9g" : "%.17g", value);
    return 1;
}

// Returns item n, counted from 0, of a label split at '|': for "a|b|c", 1 gives "b" and 3 gives
// null. A label without '|' is returned whole for 0 and for 1. The caller frees the result.
char *xaxGetOptionLabel(AxOption *option, int n)
{
    if (option == nullptr || n < 0 || !hasText(option->label)) return nullptr;
    const char *label = option->label;
    if (_axFindFirstByte(label, '|') < 0) {
        return n <= 1 ? xaxStrClone(std::string(label).substr(0, AX_OPTION_TEXT_SIZE - 1).c_str()) : nullptr;
    }
    const char *start = label;
    for (int i = 0; i < n; i++) {
        int bar = _axFindFirstByte(start, '|');
        if (bar < 0) return nullptr;
        start += bar + 1;
    }
    int bar = _axFindFirstByte(start, '|');
    std::string part = bar < 0 ? std::string(start) : std::string(start, static_cast<size_t>(bar));
    if (part.size() >= AX_OPTION_TEXT_SIZE) part.resize(AX_OPTION_TEXT_SIZE - 1);
    return xaxStrClone(part.c_str());
}

// A negative n picks the item marked with '@', or the first one if none is marked. For
// "10|@20|30", -1 gives "20", 2 gives "30" and 3 gives null. The mark is not part of the returned
// text, which the caller frees.
char *xaxGetOptionValueItem(const char *text, int n)
{
    if (!hasText(text)) return nullptr;
    int index = 0;
    const char *start = text;
    const char *marked = nullptr;
    const char *wanted = nullptr;
    for (;;) {
        int bar = _axFindFirstByte(start, '|');
        if (index == n) wanted = start;
        if (start[0] == '@' && marked == nullptr) marked = start;
        if (bar < 0) break;
        start += bar + 1;
        index++;
    }
    const char *item = n < 0 ? (marked != nullptr ? marked : text) : wanted;
    if (item == nullptr) return nullptr;
    if (item[0] == '@') item++;
    int bar = _axFindFirstByte(item, '|');
    std::string result = bar < 0 ? std::string(item) : std::string(item, static_cast<size_t>(bar));
    return xaxStrClone(result.c_str());
}

// A code with a nonzero low byte asks for the kind of value; one with only higher bits asks
// whether any of those flags is set. AX_TYPE_SELECT answers as AX_TYPE_LONG, so storeValue and
// axGetOptionValueString treat its variable as an int32_t.
int axEqOptionType(int type, int code)
{
    if ((code & 0xff) != 0) {
        if ((type & 0xff) == AX_TYPE_SELECT) return (code & 0xff) == AX_TYPE_LONG ? 1 : 0;
        return (type & 0xff) == (code & 0xff) ? 1 : 0;
    }
    return (type & code & 0xff00) != 0 ? 1 : 0;
}

int axGetNumOption(AxOptions *options) { return options != nullptr ? options->num_option : -1; }
AxOption *axGetOptionTable(AxOptions *options) { return options != nullptr ? options->option : nullptr; }

AxOptions *axSetIgnoreUnknownOption(AxOptions *options, int flag)
{
    if (options != nullptr) options->ignore_unknown = flag;
    return options;
}

void axSetManualSection(AxOptions *options, int section)
{
    if (options != nullptr) options->section = section;
}

void axSetUsageLabelWidth(int width) { usage_label_width = width; }

// Keeps the pointer to the flag and a cut copy of the message. A null format empties the message,
// which also switches off the help check in optionStep.
void axSetHelpMessage(int *help_flag, const char *format, ...)
{
    help_flag_variable = help_flag;
    if (format == nullptr) {
        help_message[0] = '\0';
        return;
    }
    va_list args;
    va_start(args, format);
    axStrCopy(help_message, sizeof(help_message), formatText(format, args).c_str());
    va_end(args);
}

// Returns the internal buffer itself, so the next axSetHelpMessage changes the text the caller
// sees.
char *axGetHelpMessage(void) { return help_message; }

void axPrintOptionUsage(AxOption *option)
{
    // Rows without a flag or a description do not appear in the usage text, though their options
    // still work.
    if (option == nullptr || !hasText(option->flag) || !hasText(option->description)) return;
    printTo("    %-*s: %s\n", usage_label_width, usageLineText(option).c_str(), option->description);
}

void axPrintOptionsUsage(AxOptions *options)
{
    for (int i = 0; options != nullptr && i < options->num_option; i++) {
        axPrintOptionUsage(&options->option[i]);
    }
}

void axPrintUsageHeader(void)
{
    if (global_options != nullptr) printUsageHeaderOf(global_options);
}

void axPrintUsage(void)
{
    if (global_options != nullptr) {
        printUsageHeaderOf(global_options);
        axPrintOptionsUsage(global_options);
        printTo("\n");
    }
    // The output is flushed before axExit. Without global options nothing is printed and the
    // program still ends with status 1.
    fflush(axGetStdOut());
    axExit(1);
}

void axPrintOptionsAndExit(void)
{
    axPrintOptionsUsage(global_options);
    printTo("\n");
    fflush(axGetStdOut());
    axExit(1);
}

void axPrintHelpHeader(void) { printHelpLine(); }

// Ends through axPrintUsage, so asking for help also gives exit status 1.
void axPrintHelp(void)
{
    printHelpLine();
    axPrintUsage();
}

void axPrintOptionError(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format != nullptr ? formatText(format, args) : std::string();
    va_end(args);
    // With global options the message carries the program name and the usage text follows;
    // axPrintUsage then ends the program. Without them only the message is printed before the
    // exit.
    if (global_options != nullptr) {
        axMessage("%s: %s\n", global_options->progname, text.c_str());
        axPrintUsage();
        return;
    }
    axMessage("%s\n", text.c_str());
    axExit(1);
}

// Requires exactly as many collected files as there are labels, so it belongs after the arguments
// have been processed.
void axCheckNumFile(AxOptions *options)
{
    if (options == nullptr || options->num_collected == options->num_file) return;
    axPrintOptionError(options->num_collected < options->num_file ? "Not enough files." : "Too many files.");
}

// Writes a manual page in troff man macros and ends the program with status 0. The options may be
// null: the page then names "a.out" in section 1 and lists no options or files.
void axPrintManPage(AxOptions *options, const char *description, const char *author)
{
    std::string name = manName(options);
    std::string upper = name;
    // toupper is defined only for unsigned char values and EOF, so bytes above 127 need the cast.
    for (char &c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    printTo(".TH %s %d\n.SH NAME\n%s \\- ", upper.c_str(), options != nullptr ? options->section : 1,
            name.c_str());
    if (help_message[0] != '\0') {
        printTo("%s\n", help_message);
    } else {
        printTo("execute %s\n", upper.c_str());
    }
    bool has_rows = options != nullptr && options->num_option > 0;
    printTo(".SH SYNOPSIS\n.B %s\n%s%s\n", name.c_str(), has_rows ? "[\\fIoptions\\fR...]" : "",
            manFilePart(options).c_str());
    if (hasText(description)) printTo(".SH DESCRIPTION\n%s\n", description);
    printTo(".SH OPTIONS\n");
    for (int i = 0; options != nullptr && i < options->num_option; i++) {
        printManEntry(&options->option[i]);
    }
    if (hasText(author)) printTo(".SH AUTHOR\n%s\n", author);
    fflush(axGetStdOut());
    axExit(0);
}
