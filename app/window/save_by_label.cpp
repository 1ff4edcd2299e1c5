// Save by label: pieces, names, format checks and the writing of the
// pieces.

#include "app/window/save_by_label.h"

#include "app/command/menu_commands.h"

void ovPopupSaveByLabelDialog(OvWindowRec *, int) {}

// The toolkit hands the window over as untyped data and the cast is unchecked, so this must be
// registered with an OvWindowRec pointer. Only the kind passed on differs from the region
// callback.
void ovSaveByNormalLabelCB(AxComponent *, void *window)
{
    ovPopupSaveByLabelDialog(static_cast<OvWindowRec *>(window), OV_SBL_KIND_NORMAL);
}

void ovSaveByRegionLabelCB(AxComponent *, void *window)
{
    ovPopupSaveByLabelDialog(static_cast<OvWindowRec *>(window), OV_SBL_KIND_REGION);
}

// The count is optional. When given, it is set to 0 to agree with the null result, so a loop from
// 0 to count never touches the array.
OvSaveByLabelFileInfo *ovGetSaveByLabelFileInfo(OvWindowRec *, int, int, int *count)
{
    if (count != nullptr) *count = 0;
    return nullptr;
}

void ovUpdateSaveByLabelRepetitionIndex(OvSaveByLabelFileInfo *, int, int) {}

// The name buffer is not written, so a caller must not read it as text unless it filled it
// beforehand.
int ovUpdateSaveByLabelFileName(OvWindowRec *, int, const char *, const char *, OvSaveByLabelFileInfo *, int,
                                char *)
{
    return 0;
}

int ovUpdateSaveByLabelFileNameCustom(OvWindowRec *, const char *, const char *, const char *,
                                      OvSaveByLabelFileInfo *, int, char *)
{
    return 0;
}

int ovUpdateSaveByLabelFileNames(OvWindowRec *, int, const char *, const char *, const char *,
                                 OvSaveByLabelFileInfo *, int, int *)
{
    return 0;
}

// The text is never read, so null gives 0 like any other format.
int ovCheckSaveByLabelNamingCustomFormatText(const char *) { return 0; }

int ovCheckSaveByLabelNamingRepetitionSuffixFormatText(const char *) { return 0; }

int ovUpdateSaveByLabelList(OvSaveByLabelDialog *, const char *) { return 0; }

void ovSetSaveByLabelDialogSensitive(OvSaveByLabelDialog *) {}

void ovSelectSaveByLabelNamingRule(AxComponent *, void *) {}

int ovSaveByLabel(OvWindowRec *, OvSaveByLabelFileInfo *, int, int, int) { return 0; }

int ovProcessSaveByLabel(OvWindowRec *, int64_t, int) { return 0; }

// The result is null, so callers must test it before reaching into the record.
OvSaveByLabelDialog *ovGetSaveByLabelDialog(void) { return nullptr; }
