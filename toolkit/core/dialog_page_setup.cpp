// The page-setup front end: a "PageSetupDialog" component carries the
// settings while the toolkit's own page-setup dialog runs.
#include <cstdarg>
#include <vector>

#include "toolkit/core/dialog.h"
#include "toolkit/widgets/standard_dialogs.h"

// Creates a temporary component from the caller's arguments, runs the toolkit's page-setup dialog
// on it and deletes it again; the variadic form gathers its arguments into an array and hands them
// to the array form.
int axGetPageSetupArg(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                      double *right, double *top, double *bottom, const AxArg *args, int count)
{
    AxComponent *dialog =
        axCreateComponentArg(axDialogClass, "PageSetupDialog", "PageSetup", parent, args, count);
    if (!dialog) return 0;
    int result = axGetPageSetupDefault(dialog, paper, orientation, left, right, top, bottom);
    axDeleteComponent(dialog);
    // A result other than 1, for example 2 or -1, becomes 0, so callers can test for plain
    // success.
    return result == 1 ? 1 : 0;
}

int axGetPageSetup(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left, double *right,
                   double *top, double *bottom, ...)
{
    va_list list;
    va_start(list, bottom);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    return axGetPageSetupArg(parent, paper, orientation, left, right, top, bottom, args.data(),
                             int(args.size()));
}
