// The save-by-label dialog: the save folder, the naming rule with its two
// formats, five check boxes and the list of the names the pieces will get.
// Built on first use and kept for the program's run (built again when the
// toolkit destroyed it with the windows).

#include "app/dialogs/save_by_label_dialog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/wave_access.h"
#include "app/window/commands/save_by_label.h"
#include "app/window/drawing/window_rec.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Lets the user choose how the labelled pieces of a wave are named and where they go, previews the
// names, and starts the saving. Opening binds the single static dialog record to a window and its
// settings, fills the controls and builds the list. Changes of the rule or of a naming check box
// rebuild the list through ovUpdateSaveByLabelList, which also leaves in the record the infos that
// are finally saved. OK rebuilds once more, makes sure of the folder and sets g_ok; the opener
// does the writing after the popup has returned.
constexpr int kFieldOffset = 160;
constexpr int kFieldSize = 200;
constexpr int kListHeight = 200;
constexpr char kHelpPath[] = "dialog/save_by_label.html";

// Indexed by rule number: the position of a text in the combo list is the rule itself, so the
// order must match the OV_SBL_RULE values.
const char *const kRuleKeys[OV_SBL_NUM_RULES] = {
    "OV_SBL_NAMING_LABEL_LABEL",         "OV_SBL_NAMING_DATA_LABEL",     "OV_SBL_NAMING_ORIG_AND_LABEL_LABEL",
    "OV_SBL_NAMING_ORIG_AND_DATA_LABEL", "OV_SBL_NAMING_AUTOSAVE_LABEL", "OV_SBL_NAMING_CUSTOM_LABEL",
};
// The custom formats that rules 0 to 4 correspond to.
const char *const kCustomFormats[] = {"%L", "%D", "%F-%L", "%F-%D", "%F-%02d", nullptr};
const char *const kSuffixFormats[] = {"-%d", "-%02d", "-%03d", "_%d", "_%02d", "_%03d", nullptr};
// The entries of kCustomFormats without the closing null; presetCustomFormat uses it as the bound
// for a rule.
constexpr int kNumCustomFormats = 5;

// The record is the callback data of the dialog and its controls, so it has to stay at one address
// across rebuilds.
OvSaveByLabelDialog g_dialog;
uint64_t g_serial;
// Filled at each build, with one slot more for the null that ends the list.
const char *g_rule_texts[OV_SBL_NUM_RULES + 1];
int g_ok; // OK was accepted: the pieces are written once the dialog is down

// The pointer stays set when the toolkit destroys the dialog, so the serial noted at creation is
// what tells whether it still exists.
bool alive() { return g_dialog.dialog != nullptr && axIsComponentAlive(g_dialog.dialog, g_serial); }

// A window without settings of its own falls back to the global ones, so callers get a usable
// pointer even for a null window.
OvConfigRec *configOf(OvWindowRec *window)
{
    return window != nullptr && window->config != nullptr ? window->config : &ovConfig;
}

char **listArg(const char *const *list) { return const_cast<char **>(list); }

// Copies the toolkit's string and frees it, so callers have nothing to release; a missing field or
// text reads as empty.
std::string textOf(AxComponent *field)
{
    char *text = field != nullptr ? xaxGetTextString(field) : nullptr;
    std::string out = text != nullptr ? text : "";
    axFree(text);
    return out;
}

AxComponent *parentOf(OvSaveByLabelDialog *dialog)
{
    return dialog->dialog != nullptr ? AX_DIALOG_BOX(dialog->dialog)->frame : nullptr;
}

// The message goes in as an argument of "%s", not as the format: it may contain a folder name with
// a percent sign, which would otherwise be read as a directive.
void showError(AxComponent *parent, const std::string &message)
{
    axDisplayError(parent, axGetString("OV_ERROR_TITLE"), "%s", message.c_str());
}

// The document's folder ("" without a file name).
std::string documentFolder(OvWindowRec *window)
{
    const std::string path = ovCopyOrigFileName(window != nullptr ? window->wave : nullptr);
    if (path.empty()) return std::string();
    char *dir = xaxGetDirName(path.c_str());
    std::string out = dir != nullptr ? dir : "";
    axFree(dir);
    return out;
}

// The folder the pieces go to: the field's text, or the document's own
// folder when the field is empty (never the current folder).
std::string saveFolder(OvSaveByLabelDialog *dialog, const char *initial_dir)
{
    // A given initial_dir takes the place of the field's text. The document's folder then steps in
    // if the chosen one is empty.
    std::string dir = initial_dir != nullptr ? initial_dir : textOf(dialog->save_dir_field);
    if (dir.empty()) dir = documentFolder(dialog->window);
    return dir;
}

int toggleOf(AxComponent *check)
{
    int state = 0;
    axGetToggleState(check, &state);
    return state != 0 ? 1 : 0;
}

// The target must be a settings buffer of OV_CONFIG_TEXT_SIZE characters. The record's two format
// pointers lead into the settings, so storing through them changes the settings directly.
void storeText(char *setting, const std::string &text)
{
    axStrCopy(setting, OV_CONFIG_TEXT_SIZE, text.c_str());
}

// A custom format worth keeping: confirmed by an OK in this run, or a
// usable one from the settings (an earlier run).
bool customFormatKept(const OvSaveByLabelDialog *dialog)
{
    const char *format = dialog->custom_format;
    if (format == nullptr || format[0] == '\0') return false;
    return dialog->custom_format_confirmed == 1 || ovCheckSaveByLabelNamingCustomFormatText(format) == 1;
}

// An empty suffix counts as usable and skips the format check.
bool suffixUsable(const std::string &suffix)
{
    return suffix.empty() || ovCheckSaveByLabelNamingRepetitionSuffixFormatText(suffix.c_str()) == 1;
}

// Gives the custom field a starting point equal to the given rule: rule 2 yields "%F-%L". A format
// worth keeping is left alone, and the custom rule itself, being past the table, changes nothing.
void presetCustomFormat(OvSaveByLabelDialog *dialog, int rule)
{
    if (customFormatKept(dialog)) return;
    if (rule >= 0 && rule < kNumCustomFormats) storeText(dialog->custom_format, kCustomFormats[rule]);
}

// Pointer and counts are cleared together, so that no count outlives the array it describes.
void freeInfos(OvSaveByLabelDialog *dialog)
{
    axFree(dialog->infos);
    dialog->infos = nullptr;
    dialog->num_info = 0;
    dialog->num_empty_label = 0;
}

// Declared ahead because the builders below pass them to the toolkit as callbacks.
void checkBoxCB(AxComponent *check, void *data);
void popdownCB(AxComponent *component, void *data);

AxComponent *checkBox(AxComponent *parent, const char *name, const char *key)
{
    return axCreateCheckBox(parent, name, "STitle", axGetString(key), "FCallbackFunc", checkBoxCB,
                            "PCallbackData", &g_dialog, nullptr);
}

// The column where the values begin: right of the widest field title, so
// that every title shows in full in any language.
int valueColumn()
{
    const char *const titles[] = {axGetString("OV_SBL_SAVE_DIR_LABEL"),
                                  axGetString("OV_SBL_NAMING_RULE_LABEL"),
                                  axGetString("OV_SBL_NAMING_CUSTOM_FORMAT_LABEL"),
                                  axGetString("OV_SBL_NAMING_REPETITION_SUFFIX_FORMAT_LABEL"), nullptr};
    return axGetParamFieldTitleOffset(kFieldOffset, titles);
}

AxComponent *comboField(AxComponent *parent, const char *name, const char *title_key, const char *desc_key,
                        const char *const *list, int offset)
{
    return axCreateParamField(parent, name, 0, "STitle", axGetString(title_key), "SDescription",
                              desc_key != nullptr ? axGetString(desc_key) : "", "eFieldType",
                              AX_PARAM_FIELD_COMBO, "bEditable", 1, "LListStrings", listArg(list),
                              "iSelectedListIndex", -1, "STextString", "", "iFieldOffset", offset,
                              "iFieldSize", kFieldSize, nullptr);
}

bool createDialog()
{
    g_dialog.dialog =
        axCreateDialogBox("saveByLabelDialog", "STitle", axGetString("OV_SAVE_BY_REGION_LABEL_TITLE"),
                          "eCloseStyle", 1, "bHelpButtonVisible", 1, "SHelpPath", kHelpPath, "FCallbackFunc",
                          popdownCB, "PCallbackData", &g_dialog, nullptr);
    if (g_dialog.dialog == nullptr) return false;
    g_serial = axGetComponentSerial(g_dialog.dialog);
    AxComponent *d = g_dialog.dialog;
    const int offset = valueColumn();
    // The texts must be in place before the rule field is created, since the field receives this
    // array as its list.
    for (int i = 0; i < OV_SBL_NUM_RULES; i++) g_rule_texts[i] = axGetString(kRuleKeys[i]);
    g_rule_texts[OV_SBL_NUM_RULES] = nullptr;
    g_dialog.save_dir_field =
        axCreateParamField(d, "saveByLabelSaveDirField", 0, "STitle", axGetString("OV_SBL_SAVE_DIR_LABEL"),
                           "eFieldType", AX_PARAM_FIELD_DIRECTORY, "bEditable", 1, "STextString", "",
                           "iFieldOffset", offset, "iFieldSize", kFieldSize, nullptr);
    // Select-only, so that the field yields a list index which can serve as the rule number.
    g_dialog.naming_rule_field = axCreateParamField(
        d, "saveByLabelNamingRuleField", 0, "STitle", axGetString("OV_SBL_NAMING_RULE_LABEL"), "eFieldType",
        AX_PARAM_FIELD_COMBO, "bEditable", 0, "bSelectOnly", 1, "LListStrings", listArg(g_rule_texts),
        "iSelectedListIndex", 0, "iFieldOffset", offset, "iFieldSize", kFieldSize, "FCallbackFunc",
        ovSelectSaveByLabelNamingRule, "PCallbackData", &g_dialog, nullptr);
    g_dialog.custom_format_field =
        comboField(d, "saveByLabelNamingCustomFormatField", "OV_SBL_NAMING_CUSTOM_FORMAT_LABEL",
                   "OV_SBL_NAMING_CUSTOM_FORMAT_FIELD_DESC", kCustomFormats, offset);
    g_dialog.suffix_format_field = comboField(
        d, "saveByLabelNamingRepetitionSuffixFormatField", "OV_SBL_NAMING_REPETITION_SUFFIX_FORMAT_LABEL",
        "OV_SBL_NAMING_REPETITION_SUFFIX_FORMAT_FIELD_DESC", kSuffixFormats, offset);
    g_dialog.index_from_1st_check =
        checkBox(d, "saveByLabelIndexFrom1stCheckBox", "OV_SBL_INDEX_FROM_1ST_LABEL");
    g_dialog.illegal_char_to_space_check =
        checkBox(d, "saveByLabelIllegalCharToSpaceCheckBox", "OV_SBL_ILLEGAL_CHAR_TO_SPACE_LABEL");
    g_dialog.data_as_filename_check =
        checkBox(d, "saveByLabelDataAsFileNameCheckBox", "OV_SBL_DATA_AS_FILENAME_LABEL");
    g_dialog.no_overwrite_prompt_check =
        checkBox(d, "saveByLabelNoOverwritePromptCheckBox", "OV_SBL_NO_OVERWRITE_PROMPT_LABEL");
    g_dialog.create_window_check =
        checkBox(d, "saveByLabelCreateWindowCheckBox", "OV_SBL_CREATE_WINDOW_LABEL");
    g_dialog.file_name_list =
        axCreateList(d, "saveByLabelFileNameList", "iInitialHeight", kListHeight, nullptr);
    // One missing control makes the whole build fail; ensureDialog then destroys what was made.
    return g_dialog.save_dir_field && g_dialog.naming_rule_field && g_dialog.custom_format_field &&
           g_dialog.suffix_format_field && g_dialog.index_from_1st_check &&
           g_dialog.illegal_char_to_space_check && g_dialog.data_as_filename_check &&
           g_dialog.no_overwrite_prompt_check && g_dialog.create_window_check && g_dialog.file_name_list;
}

bool ensureDialog()
{
    if (alive()) return true;
    // The old infos are freed before the record is reset, as the reset would drop the only pointer
    // to them.
    freeInfos(&g_dialog);
    // The confirmation belongs to the program run and not to the dialog, so it is carried across
    // the reset.
    const int confirmed = g_dialog.custom_format_confirmed;
    g_dialog = OvSaveByLabelDialog{};
    g_dialog.custom_format_confirmed = confirmed;
    if (createDialog()) return true;
    // A half-built dialog is removed and its pointer cleared, so alive() reports false and the
    // next use starts a new build.
    if (g_dialog.dialog != nullptr) axDestroyComponent(g_dialog.dialog, 0);
    g_dialog.dialog = nullptr;
    return false;
}

// Stores the box in the settings at the click; a later Cancel does not take it back. The overwrite
// and window boxes return early because they have no part in the names, while the other three go
// on to rebuild the list.
void checkBoxCB(AxComponent *check, void *data)
{
    auto *dialog = static_cast<OvSaveByLabelDialog *>(data);
    if (!alive() || dialog->window == nullptr) return;
    OvConfigRec *config = configOf(dialog->window);
    const int state = toggleOf(check);
    if (check == dialog->no_overwrite_prompt_check) {
        config->sbl_no_overwrite_prompt = state;
        return;
    }
    if (check == dialog->create_window_check) {
        config->sbl_create_window = state;
        return;
    }
    if (check == dialog->index_from_1st_check)
        config->sbl_index_from_1st = state;
    else if (check == dialog->illegal_char_to_space_check)
        config->sbl_illegal_char_to_space = state;
    else if (check == dialog->data_as_filename_check)
        config->sbl_data_as_filename = state;
    ovUpdateSaveByLabelList(dialog, nullptr);
}

// The save folder must exist before anything is written: a missing one is
// made after the user agreed; 0 keeps the dialog open.
int ensureSaveFolder(OvSaveByLabelDialog *dialog)
{
    const std::string dir = saveFolder(dialog, nullptr);
    if (dir.empty() || axIsDir(dir.c_str())) return 1;
    AxComponent *parent = parentOf(dialog);
    // Something other than a folder already has this name, so creating it is not offered and the
    // error is reported as ENOTDIR.
    if (axExist(dir.c_str())) {
        showError(parent, ovFormatMessage("OV_SBL_CREATE_DIR_ERROR_MESSAGE", dir.c_str(), strerror(ENOTDIR)));
        return 0;
    }
    const std::string question = ovFormatMessage("OV_SBL_CREATE_DIR_QUESTION_MESSAGE", dir.c_str());
    const int answer = axCreateMessageBox(parent, axGetString("OV_SBL_CREATE_DIR_QUESTION_TITLE"),
                                          question.c_str(), "eDialogType", AX_DIALOG_QUESTION,
                                          "eMessageBoxButtonType", AX_MESSAGE_BOX_YES_NO, nullptr);
    if (answer != AX_RESPONSE_YES) return 0;
    // Cleared so that a value left by an earlier call is not reported as the cause. If the
    // creation fails without setting errno, ENOENT is shown.
    errno = 0;
    if (!axCreateDirRecursive(dir.c_str(), 0777) || !axIsDir(dir.c_str())) {
        const int cause = errno != 0 ? errno : ENOENT;
        showError(parent, ovFormatMessage("OV_SBL_CREATE_DIR_ERROR_MESSAGE", dir.c_str(), strerror(cause)));
        return 0;
    }
    // The names were built for a folder that did not exist yet.
    return ovUpdateSaveByLabelList(dialog, nullptr);
}

// Help leaves the dialog up, OK takes it down after all checks have passed, and other reasons take
// it down without setting g_ok, which the opener treats as a cancel.
void popdownCB(AxComponent *component, void *data)
{
    auto *dialog = static_cast<OvSaveByLabelDialog *>(data);
    if (!alive()) return;
    const int reason = axGetCallbackReason(component != nullptr ? component : dialog->dialog);
    if (reason == AX_CR_HELP) return;
    if (reason == AX_CR_OK) {
        // Return in a format field presses OK for the dialog: it only
        // shows the names of the new format.
        if (axIsComboBoxFocused(AX_PARAM_FIELD(dialog->custom_format_field)->field) ||
            axIsComboBoxFocused(AX_PARAM_FIELD(dialog->suffix_format_field)->field))
            dialog->enter_pressed = 1;
        // The list is rebuilt on OK because text typed into the folder or format fields has no
        // callback of its own here; without this the pieces would be saved under the names of the
        // previous build.
        const int built = ovUpdateSaveByLabelList(dialog, nullptr);
        if (!built || dialog->enter_pressed) {
            dialog->enter_pressed = 0;
            return;
        }
        if (!ensureSaveFolder(dialog)) return;
        // Confirms the format for the rest of the run, so presetCustomFormat no longer replaces
        // it. Under another rule the format was not used, so it is not confirmed.
        if (dialog->rule == OV_SBL_RULE_CUSTOM && dialog->custom_format != nullptr &&
            dialog->custom_format[0] != '\0')
            dialog->custom_format_confirmed = 1;
        // Set before the popdown, because the opener tests it as soon as the popup call returns.
        g_ok = 1;
    }
    axPopdownWindow(dialog->dialog);
}

} // namespace

OvSaveByLabelDialog *ovGetSaveByLabelDialog(void) { return alive() ? &g_dialog : nullptr; }

// The autosave rule turns off the three naming boxes and the suffix field; the custom format field
// is on for the custom rule alone. The rule must be up to date in the record before the call.
void ovSetSaveByLabelDialogSensitive(OvSaveByLabelDialog *dialog)
{
    if (dialog == nullptr || dialog->dialog == nullptr) return;
    const int naming = dialog->rule == OV_SBL_RULE_AUTOSAVE ? 0 : 1;
    axSetSensitive(dialog->index_from_1st_check, naming);
    axSetSensitive(dialog->illegal_char_to_space_check, naming);
    axSetSensitive(dialog->data_as_filename_check, naming);
    axSetSensitive(dialog->suffix_format_field, naming);
    axSetSensitive(dialog->custom_format_field, dialog->rule == OV_SBL_RULE_CUSTOM ? 1 : 0);
}

// Reads the format fields, stores them in the settings, computes the names and refills the list;
// returns 1 when the names could be built. A non-null initial_dir serves as the folder and also
// silences the error boxes, as the opener calls this before the dialog is shown.
int ovUpdateSaveByLabelList(OvSaveByLabelDialog *dialog, const char *initial_dir)
{
    if (dialog == nullptr || dialog->dialog == nullptr || dialog->window == nullptr) return 0;
    const bool quiet = initial_dir != nullptr;
    AxComponent *parent = parentOf(dialog);
    // The former infos go first, so a return on a wrong format leaves the record with no pieces
    // and not with outdated names.
    freeInfos(dialog);
    const std::string custom = textOf(dialog->custom_format_field);
    if (dialog->rule == OV_SBL_RULE_CUSTOM && !custom.empty() &&
        !ovCheckSaveByLabelNamingCustomFormatText(custom.c_str())) {
        if (!quiet) showError(parent, axGetString("OV_SBL_NAMING_WRONG_FORMAT_ERROR_MESSAGE"));
        return 0;
    }
    storeText(dialog->custom_format, custom);
    std::string suffix = textOf(dialog->suffix_format_field);
    if (!suffixUsable(suffix)) {
        if (dialog->rule != OV_SBL_RULE_AUTOSAVE) {
            if (!quiet) showError(parent, axGetString("OV_SBL_NAMING_WRONG_FORMAT_ERROR_MESSAGE"));
            return 0;
        }
        // The serial rule shows the suffix field disabled: a wrong text
        // typed under another rule gives way to the last good format.
        suffix = dialog->suffix_format != nullptr ? dialog->suffix_format : "";
        // The stored format may be unusable too; an empty suffix is the last resort.
        if (!suffixUsable(suffix)) suffix.clear();
        axSetTextString(dialog->suffix_format_field, suffix.c_str());
    }
    storeText(dialog->suffix_format, suffix);

    const std::string dir = saveFolder(dialog, initial_dir);
    int count = 0;
    dialog->infos = ovGetSaveByLabelFileInfo(dialog->window, dialog->kind, dialog->rule, &count);
    dialog->num_info = count;
    // No piece: nothing to name; the saving reports the missing labels.
    int built = count == 0 ? 1 : 0;
    if (count > 0)
        built = ovUpdateSaveByLabelFileNames(dialog->window, dialog->rule, dialog->custom_format,
                                             dialog->suffix_format, dir.c_str(), dialog->infos, count,
                                             &dialog->num_empty_label);
    // The rules below autosave take their names from labels or data. With 3 pieces and 3 empty
    // labels no name is left to use, so the rule changes to autosave and the names are built
    // again; with 2 of 3 empty the chosen rule stays.
    if (built && count > 0 && dialog->rule < OV_SBL_RULE_AUTOSAVE && dialog->num_empty_label == count) {
        if (!quiet) showError(parent, axGetString("OV_SBL_NAMING_RULE_NULL_LABEL_ERROR_MESSAGE"));
        // Changed before the combo's selection is set below: should that run the rule callback, it
        // finds the same rule and returns at once.
        dialog->rule = OV_SBL_RULE_AUTOSAVE;
        built = ovUpdateSaveByLabelFileNames(dialog->window, dialog->rule, dialog->custom_format,
                                             dialog->suffix_format, dir.c_str(), dialog->infos, count,
                                             &dialog->num_empty_label);
        axSetSelectedListIndex(AX_PARAM_FIELD(dialog->naming_rule_field)->field, OV_SBL_RULE_AUTOSAVE);
    }
    axDeleteAllListItem(dialog->file_name_list);
    if (!built) {
        if (!quiet) showError(parent, axGetString("OV_SBL_NAMING_WRONG_FORMAT_ERROR_MESSAGE"));
    } else {
        // The list shows base names, while the infos keep the file names that the saving uses.
        for (int i = 0; i < count; i++)
            axAddListItem(dialog->file_name_list, axGetBaseName(dialog->infos[i].filename));
    }
    ovSetSaveByLabelDialogSensitive(dialog);
    return built;
}

void ovSelectSaveByLabelNamingRule(AxComponent *, void *data)
{
    auto *dialog = static_cast<OvSaveByLabelDialog *>(data);
    if (!alive() || dialog == nullptr || dialog->window == nullptr) return;
    const int rule = axGetSelectedListIndex(AX_PARAM_FIELD(dialog->naming_rule_field)->field);
    // Ignores an empty or unknown selection, and a repeated one, which would rebuild the same
    // list.
    if (rule < 0 || rule >= OV_SBL_NUM_RULES || rule == dialog->rule) return;
    if (rule == OV_SBL_RULE_CUSTOM) {
        // Passes the rule being left, so changing from rule 3 to custom starts with "%F-%D", the
        // format equal to what was in use. It must come before the new rule is stored.
        presetCustomFormat(dialog, dialog->rule);
        axSetTextString(dialog->custom_format_field, dialog->custom_format);
    }
    dialog->rule = rule;
    // The setting takes dialog->rule and not the local rule, as the update may have fallen back to
    // autosave. If the names could not be built, the setting keeps its former value.
    if (ovUpdateSaveByLabelList(dialog, nullptr)) configOf(dialog->window)->sbl_naming_rule = dialog->rule;
}

void ovPopupSaveByLabelDialog(OvWindowRec *window, int kind)
{
    if (ovIsWindowWaveNone(window)) return;
    // The names and the default folder derive from the document's file, so a document without a
    // file name has to be saved first.
    if (ovCopyOrigFileName(window->wave).empty()) {
        showError(window->frame, axGetString("OV_SAVE_FIRST_ERROR_MESSAGE"));
        return;
    }
    if (!ensureDialog()) return;
    OvConfigRec *config = configOf(window);
    OvSaveByLabelDialog *dialog = &g_dialog;
    dialog->window = window;
    dialog->kind = kind == OV_SBL_KIND_REGION ? OV_SBL_KIND_REGION : OV_SBL_KIND_NORMAL;
    // These point into the window's settings. They are set at each opening because a rebuild
    // clears the record and another window may have other settings.
    dialog->custom_format = config->sbl_naming_custom_format;
    dialog->suffix_format = config->sbl_naming_repetition_suffix_format;
    dialog->enter_pressed = 0;
    int rule = config->sbl_naming_rule;
    // A rule out of range, such as 7, would index past the rule list, so the first rule takes its
    // place.
    if (rule < 0 || rule >= OV_SBL_NUM_RULES) rule = 0;
    dialog->rule = rule;
    axSetParams(dialog->dialog, "STitle",
                axGetString(dialog->kind == OV_SBL_KIND_REGION ? "OV_SAVE_BY_REGION_LABEL_TITLE"
                                                               : "OV_SAVE_BY_NORMAL_LABEL_TITLE"),
                nullptr);
    const std::string folder = documentFolder(window);
    axSetParams(dialog->save_dir_field, "SInitialDir", folder.c_str(), nullptr);
    axSetTextString(dialog->save_dir_field, folder.c_str());
    axSetSelectedListIndex(AX_PARAM_FIELD(dialog->naming_rule_field)->field, rule);
    axSetToggleState(dialog->index_from_1st_check, config->sbl_index_from_1st);
    axSetToggleState(dialog->illegal_char_to_space_check, config->sbl_illegal_char_to_space);
    axSetToggleState(dialog->data_as_filename_check, config->sbl_data_as_filename);
    axSetToggleState(dialog->no_overwrite_prompt_check, config->sbl_no_overwrite_prompt);
    axSetToggleState(dialog->create_window_check, config->sbl_create_window);
    // The preset comes before the field's text is set, as it may replace the stored format that
    // the field then shows.
    presetCustomFormat(dialog, rule);
    axSetTextString(dialog->custom_format_field, dialog->custom_format);
    axSetTextString(dialog->suffix_format_field, dialog->suffix_format);
    // Runs after the controls are filled because it reads the format fields back; on an unfilled
    // field it would overwrite the stored formats.
    ovUpdateSaveByLabelList(dialog, folder.c_str());
    // Cleared right before the popup, so an OK from an earlier opening cannot start a saving.
    g_ok = 0;
    axPopupWindow(dialog->dialog);
    // The dialog may have been destroyed while it was up, so its existence is tested again before
    // the record's infos are used.
    if (g_ok != 1 || !alive()) return;
    g_ok = 0;
    // The infos are those of the last list build, which OK repeated, so the names saved are the
    // names listed.
    ovSaveByLabel(window, dialog->infos, dialog->num_info, config->sbl_no_overwrite_prompt,
                  config->sbl_create_window);
}

void ovSaveByNormalLabelCB(AxComponent *, void *window)
{
    ovPopupSaveByLabelDialog(static_cast<OvWindowRec *>(window), OV_SBL_KIND_NORMAL);
}

void ovSaveByRegionLabelCB(AxComponent *, void *window)
{
    ovPopupSaveByLabelDialog(static_cast<OvWindowRec *>(window), OV_SBL_KIND_REGION);
}
