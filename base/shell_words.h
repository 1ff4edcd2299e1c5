#pragma once
// Command lines as the POSIX shell splits them into words, without running a
// shell: blanks separate words, '...' is literal, "..." keeps its text with
// \", \\, \$ and \` escaped, and a backslash outside quotes takes the next
// character as it is. Nothing is expanded; | ; & < > are ordinary characters.

// A NULL-terminated vector of new words and their count, or NULL when a
// quote is not closed.
char **xaxSplitCommandLine(const char *line, int *count);
void axFreeCommandLineWords(char **words);

// A new text that the splitter (and the shell) reads back as the one word
// given: the word in single quotes, each ' written as '\''.
char *xaxShellQuote(const char *word);
