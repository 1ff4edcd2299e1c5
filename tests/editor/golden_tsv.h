#pragma once
// Reading the hand-kept golden lists of tests/fixtures/editor: one row a
// line, fields split by tabs, "#" lines are comments, and "\n" in a field
// stands for a line break.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using GoldenRow = std::vector<std::string>;

inline std::string goldenUnescape(const std::string &field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); i++) {
        if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == 'n') {
            text += '\n';
            i++;
        } else {
            text += field[i];
        }
    }
    return text;
}

inline std::vector<GoldenRow> readGolden(const char *name)
{
    std::vector<GoldenRow> rows;
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/" + name);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        GoldenRow row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) row.push_back(goldenUnescape(field));
        rows.push_back(row);
    }
    return rows;
}
