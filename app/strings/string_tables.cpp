// Registration of the editor's string tables with the toolkit.
#include "app/strings/string_tables.h"

void ovAddStringTables(void) {}
