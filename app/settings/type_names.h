#pragma once
// The names of analysis types and window functions, as the settings and
// the dialogs spell them, and their codes.

// By keyword or display name; 0 for NULL or any other text.
int ovGetAnalysisTypeFromName(const char *text);
// The empty text for a code not in the table.
const char *ovGetAnalysisTypeKeyword(int code);
const char *ovGetAnalysisTypeLabel(int code);

// By keyword or capitalised name; -1 for NULL or any other text.
int ovGetWindowTypeFromName(const char *text);
const char *ovGetWindowTypeKeyword(int code);
