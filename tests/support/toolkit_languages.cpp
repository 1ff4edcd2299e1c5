// The toolkit's languages as process state that every test leaves as it
// found it (see process_state.h): the program's language, which the first
// start of a process settles from the locale, and the internal one that
// chooses the string tables. Linked into the test programs over the
// toolkit.
#include <string>

#include "tests/support/process_state.h"
#include "toolkit/core/strings.h"

namespace {

std::string readLanguage(void) { return axGetLanguage(); }

void restoreLanguage(const std::string &value)
{
    axRestoreLanguages(value.c_str(), axGetInternalLanguageSetting());
}

std::string readInternalLanguage(void) { return axGetInternalLanguageSetting(); }

void restoreInternalLanguage(const std::string &value) { axSetInternalLanguage(value.c_str()); }

// The program's language is settled by the first start of a process from
// its locale; put back, the next start settles it again.
[[maybe_unused]] const bool kAdded =
    process_state::addProbe({"the toolkit's language", readLanguage, restoreLanguage, true}) &&
    process_state::addProbe({"the toolkit's internal language (the string tables')", readInternalLanguage,
                             restoreInternalLanguage});

} // namespace
