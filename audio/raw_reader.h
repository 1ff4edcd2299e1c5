#pragma once
// The readers of a file that no plug-in claims, in a format the user
// gives: the text reader for the text types, the raw-sample reader for
// the rest. The editor and the command-line tools choose alike.

// 1 for the types the text reader takes ("text...", "time", "freq").
int axIsTextFileType(const char *file_type);
// "input_text" for a text type, else "input_raw" (also for NULL).
const char *axGetRawReaderName(const char *file_type);
