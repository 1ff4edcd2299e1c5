/*
 * Splits a command line into separately allocated words, and quotes a single word for the reverse
 * trip, without starting a shell. The splitter gathers its words in C++ strings first and copies
 * them to a C vector only when the whole line has parsed, so an unclosed quote leaves nothing to
 * free. The caller owns the results and releases a vector with axFreeCommandLineWords.
 */
#include "base/shell_words.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads the quoted part that starts after the opening quote; returns the
// position after the closing quote, or NULL when it is missing.
const char *readSingleQuoted(const char *p, std::string *word)
{
    while (*p != '\0' && *p != '\'') *word += *p++;
    return *p == '\'' ? p + 1 : nullptr;
}

const char *readDoubleQuoted(const char *p, std::string *word)
{
    while (*p != '\0' && *p != '"') {
        // The test for a following byte comes first because strchr also finds the terminator, and
        // p += 2 would then step past the end. Before other characters the backslash stays: "a\b"
        // keeps all three.
        if (*p == '\\' && p[1] != '\0' && strchr("\"\\$`\n", p[1]) != nullptr) {
            if (p[1] != '\n') *word += p[1];
            p += 2;
        } else {
            *word += *p++;
        }
    }
    return *p == '"' ? p + 1 : nullptr;
}

// Splits into words; false on an unclosed quote.
bool splitWords(const char *p, std::vector<std::string> *words)
{
    while (*p != '\0') {
        while (isBlank(*p)) p++;
        if (*p == '\0') break;
        std::string word;
        // Adjacent pieces join into one word, so a'b c'd gives "ab cd", and '' alone still yields
        // an empty word.
        while (p != nullptr && *p != '\0' && !isBlank(*p)) {
            if (*p == '\'') {
                p = readSingleQuoted(p + 1, &word);
            } else if (*p == '"') {
                p = readDoubleQuoted(p + 1, &word);
            } else if (*p == '\\' && p[1] != '\0') {
                if (p[1] != '\n') word += p[1];
                p += 2;
            } else {
                word += *p++;
            }
        }
        if (p == nullptr) return false;
        words->push_back(word);
    }
    return true;
}

} // namespace

char **xaxSplitCommandLine(const char *line, int *count)
{
    if (count != nullptr) *count = 0;
    if (line == nullptr) return nullptr;
    std::vector<std::string> words;
    if (!splitWords(line, &words) || words.size() >= static_cast<size_t>(INT_MAX / sizeof(char *)))
        return nullptr;
    auto *vector = static_cast<char **>(xaxMalloc(static_cast<int>((words.size() + 1) * sizeof(char *))));
    if (vector == nullptr) return nullptr;
    for (size_t i = 0; i < words.size(); i++) {
        vector[i] = xaxStrClone(words[i].c_str());
        // The NULL slot ends the vector here, so axFreeCommandLineWords releases just the copies
        // made so far.
        if (vector[i] == nullptr) {
            vector[i] = nullptr;
            axFreeCommandLineWords(vector);
            return nullptr;
        }
    }
    vector[words.size()] = nullptr;
    if (count != nullptr) *count = static_cast<int>(words.size());
    return vector;
}

void axFreeCommandLineWords(char **words)
{
    if (words == nullptr) return;
    for (char **word = words; *word != nullptr; word++) axFree(*word);
    axFree(words);
}

// NULL is quoted like an empty word, giving ''. The word it's gives 'it'\''s'.
char *xaxShellQuote(const char *word)
{
    std::string quoted = "'";
    for (const char *p = word != nullptr ? word : ""; *p != '\0'; p++) {
        if (*p == '\'') {
            quoted += "'\\''";
        } else {
            quoted += *p;
        }
    }
    quoted += '\'';
    if (quoted.size() >= static_cast<size_t>(INT_MAX)) return nullptr;
    return xaxStrClone(quoted.c_str());
}
