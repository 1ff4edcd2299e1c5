// The editor's string tables: the keys and English texts against the
// golden list, the Japanese table against the English one (same keys and
// order, printf conversions, access keys), and the lookup through the
// toolkit by language.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/command/tool_bar.h"
#include "app/strings/string_tables.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "tests/editor/editor_harness.h"
#include "tests/editor/golden_tsv.h"
#include "tests/support/process_state.h"
#include "toolkit/core/component.h"

namespace {

std::vector<const AxStringTableEntry *> entries(const AxStringTableEntry *table)
{
    std::vector<const AxStringTableEntry *> list;
    for (const AxStringTableEntry *e = table; e->key; e++) list.push_back(e);
    return list;
}

std::map<std::string, std::string> asMap(const AxStringTableEntry *table)
{
    std::map<std::string, std::string> map;
    for (const AxStringTableEntry *e : entries(table)) map[e->key] = e->text ? e->text : "";
    return map;
}

bool validUtf8(const char *text)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p;) {
        int extra = *p < 0x80             ? 0
                    : (*p & 0xE0) == 0xC0 ? 1
                    : (*p & 0xF0) == 0xE0 ? 2
                    : (*p & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (extra < 0) return false;
        p++;
        for (int i = 0; i < extra; i++, p++)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

// The printf conversions of a text in order ("%%" left out).
std::vector<std::string> conversions(const std::string &text)
{
    static const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?(hh|h|ll|l|L|z|j|t)?[a-zA-Z%]");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator();
         ++it)
        if (it->str() != "%%") found.push_back(it->str());
    return found;
}

// The access-key characters of a label: each "&" not doubled marks the next
// character; "&&" is a plain ampersand.
std::string accessKeys(const std::string &text)
{
    std::string keys;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '&') continue;
        if (i + 1 < text.size() && text[i + 1] == '&') {
            i++;
            continue;
        }
        keys +=
            i + 1 < text.size() ? static_cast<char>(toupper(static_cast<unsigned char>(text[i + 1]))) : '?';
    }
    return keys;
}

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { resetTables(); }
    void TearDown() override
    {
        // The chosen language outlives the tables: later tests in the same
        // process must meet the default one again.
        axSetLanguange("C");
        resetTables();
        setlocale(LC_ALL, "C");
    }
    static void resetTables()
    {
        axFreeStringTable();
        axSetInternalLanguage("");
    }
    // Builds the merged table for a language as the toolkit's start does.
    static void useLanguage(const char *internal)
    {
        resetTables();
        ovAddStringTables();
        axSetInternalLanguage(internal);
        axInitStringTable();
    }
};

TEST_F(StringTableTest, KeysAndEnglishTextsFollowTheGoldenList)
{
    std::vector<GoldenRow> golden = readGolden("string_table.tsv");
    ASSERT_EQ(golden.size(), 440u);
    std::vector<const AxStringTableEntry *> english = entries(ovEnglishStringTable);
    std::vector<const AxStringTableEntry *> japanese = entries(ovJapaneseStringTable);
    ASSERT_EQ(english.size(), golden.size());
    size_t j = 0;
    for (size_t i = 0; i < golden.size(); i++) {
        const GoldenRow &row = golden[i];
        ASSERT_EQ(row.size(), 3u) << "row " << i;
        EXPECT_STREQ(english[i]->key, row[0].c_str()) << "position " << i;
        const std::string &want = row[1];
        if (want.size() > 1 && want.back() == '*') {
            EXPECT_EQ(std::string(english[i]->text).rfind(want.substr(0, want.size() - 1), 0), 0u) << row[0];
        } else if (want != "*") {
            EXPECT_STREQ(english[i]->text, want.c_str()) << row[0];
        }
        if (row[2] == "ja") {
            ASSERT_LT(j, japanese.size()) << row[0];
            EXPECT_STREQ(japanese[j]->key, row[0].c_str()) << "Japanese position " << j;
            j++;
        }
    }
    EXPECT_EQ(j, japanese.size());
    EXPECT_EQ(japanese.size(), 430u);
}

TEST_F(StringTableTest, EveryTextIsPresentUtf8AndEveryKeyUnique)
{
    for (const AxStringTableEntry *table : {ovEnglishStringTable, ovJapaneseStringTable}) {
        std::set<std::string> keys;
        for (const AxStringTableEntry *e : entries(table)) {
            EXPECT_TRUE(keys.insert(e->key).second) << "doubled key " << e->key;
            ASSERT_NE(e->text, nullptr) << e->key;
            EXPECT_GT(strlen(e->text), 0u) << e->key;
            EXPECT_TRUE(validUtf8(e->text)) << e->key;
        }
    }
}

TEST_F(StringTableTest, TranslationsKeepConversionsAndAccessKeys)
{
    std::map<std::string, std::string> english = asMap(ovEnglishStringTable);
    int translated = 0;
    for (const AxStringTableEntry *e : entries(ovJapaneseStringTable)) {
        ASSERT_TRUE(english.count(e->key)) << e->key;
        const std::string &source = english[e->key];
        // A format called with the English arguments must take the same
        // ones in Japanese, in the same order.
        EXPECT_EQ(conversions(e->text), conversions(source)) << e->key;
        EXPECT_EQ(accessKeys(e->text), accessKeys(source)) << e->key;
        EXPECT_EQ(std::string(e->text).find("\\n"), std::string::npos) << e->key;
        if (source != e->text) translated++;
    }
    // Only names such as "ISRC" stay as they are.
    EXPECT_GT(translated, 400);
}

TEST_F(StringTableTest, LookupFollowsTheLanguage)
{
    struct Case {
        const char *language;
        const char *key;
        const char *text; // NULL: the key itself
    } cases[] = {
        {"C", "OV_ERROR_TITLE", "Error"},
        {"C", "OV_MENU_OPEN_LABEL", "&Open..."},
        {"C", "OV_ANCHOR_LABEL", "Anchor"},
        {"C", "OV_NO_SUCH_KEY", nullptr},
        {"ja_JP.SJIS", "OV_ERROR_TITLE", "エラー"},
        {"ja_JP.utf8", "OV_ERROR_TITLE", "エラー"},
        {"ja_JP.utf8", "OV_MENU_FILE_LABEL", "ファイル(&F)"},
        // Keys without a Japanese text show the English one.
        {"ja_JP.utf8", "OV_ANCHOR_LABEL", "Anchor"},
        {"ja_JP.utf8", "OV_INFO_DIALOG_TRACK_TOTAL_LABEL", "Total Tracks"},
        {"ja_JP.utf8", "OV_INFO_DIALOG_ID3_VERSION_LABEL", "ID3v2"},
        {"ja_JP.utf8", "OV_ANCHOR_ALREADY_EXIST_WARNING_MESSAGE", "Anchor already exists."},
        {"ja_JP.utf8", "OV_NO_ANCHOR_ON_CURSOR_WARNING_MESSAGE", "No anchor exists around the cursor."},
        {"ja_JP.utf8", "OV_NO_SUCH_KEY", nullptr},
    };
    for (const Case &c : cases) {
        useLanguage(c.language);
        EXPECT_STREQ(axGetString(c.key), c.text ? c.text : c.key) << c.language << " " << c.key;
    }
}

TEST_F(StringTableTest, AboutTextCarriesTheVersion)
{
    for (const char *language : {"C", "ja_JP.utf8"}) {
        useLanguage(language);
        char text[1024];
        snprintf(text, sizeof text, axGetString("OV_INFO_MESSAGE"), "0.9.0-1");
        std::string about(text);
        EXPECT_NE(about.find("orvane "), std::string::npos) << language;
        EXPECT_NE(about.find(" 0.9.0-1\n"), std::string::npos) << language;
    }
    useLanguage("C");
    char text[1024];
    snprintf(text, sizeof text, axGetString("OV_INFO_MESSAGE"), "0.9.0-1");
    EXPECT_EQ(std::string(text).rfind("orvane version 0.9.0-1\n", 0), 0u);
}

// The locale picks the table when the C library knows it (Debian needs the
// ja_JP.UTF-8 locale generated); an unknown locale falls back to English.
TEST_F(StringTableTest, LocaleChoosesTheTable)
{
    struct Case {
        const char *locale;
        const char *text;
    } cases[] = {
        {"C", "Error"},
        {"de_DE.UTF-8", "Error"},
        {"ja_JP.UTF-8", "エラー"},
    };
    for (const Case &c : cases) {
        bool known = setlocale(LC_ALL, c.locale) != nullptr;
        setlocale(LC_ALL, "C");
        if (!known && strncmp(c.locale, "ja", 2) == 0) {
            std::printf("skipped %s: locale not installed\n", c.locale);
            continue;
        }
        resetTables();
        ovAddStringTables();
        axSetLanguange(c.locale);
        EXPECT_STREQ(axGetString("OV_ERROR_TITLE"), c.text) << c.locale;
        // Once set, a call without a language keeps it.
        axSetLanguange(nullptr);
        EXPECT_STREQ(axGetString("OV_ERROR_TITLE"), c.text) << c.locale;
    }
}

TEST_F(StringTableTest, MenuAndToolLabelsMatchTheGoldenList)
{
    std::vector<GoldenRow> golden = readGolden("menu_labels.tsv");
    ASSERT_GT(golden.size(), 100u);
    for (int japanese = 0; japanese < 2; japanese++) {
        useLanguage(japanese ? "ja_JP.utf8" : "C");
        for (const GoldenRow &row : golden) {
            ASSERT_EQ(row.size(), 7u) << row[0];
            EXPECT_STREQ(axGetString(row[4].c_str()), row[japanese ? 6 : 5].c_str()) << row[0];
        }
    }
}

// The real window of a started editor: every menu, item and tool button of
// the golden list exists with its text, its group and its level.
class MenuLabelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        editor_harness::stopEditor();
        axSetLanguange("C");
        axFreeStringTable();
        axSetInternalLanguage("");
        lang_.reset();
    }

    std::optional<process_state::ScopedLang> lang_; // a test's own LANG until its end

    static AxComponent *findNamed(AxComponent *component, const char *name)
    {
        if (!component) return nullptr;
        const char *own = axGetName(component);
        if (own && strcmp(own, name) == 0) return component;
        for (AxComponent *c = component->component.first_child; c; c = c->component.next_sibling)
            if (AxComponent *found = findNamed(c, name)) return found;
        return nullptr;
    }

    // The component name of a golden row: tool buttons are listed by icon.
    static std::string componentName(const std::string &golden_name)
    {
        if (golden_name.rfind("toolIcon", 0) != 0) return golden_name;
        int icon = atoi(golden_name.c_str() + 8);
        int count = 0;
        const OvToolEntry *entries = ovGetToolBarEntries(&count);
        for (int i = 0; i < count; i++)
            if (entries[i].kind != OV_TOOL_ENTRY_SEPARATOR && entries[i].icon == icon) return entries[i].name;
        return golden_name;
    }

    static void checkWindow(int text_column)
    {
        std::vector<OvWindowRec *> list;
        for (OvWindowRec *w : editor_harness::windows())
            if (!ovIsClipboardWindow(w)) list.push_back(w);
        ASSERT_EQ(list.size(), 1u);
        std::vector<GoldenRow> golden = readGolden("menu_labels.tsv");
        ASSERT_GT(golden.size(), 100u);
        for (const GoldenRow &row : golden) {
            ASSERT_EQ(row.size(), 7u);
            std::string name = componentName(row[0]);
            AxComponent *item = findNamed(list[0]->frame, name.c_str());
            ASSERT_NE(item, nullptr) << name;
            bool tool = row[1].find("tool") != std::string::npos;
            const char *text = tool ? item->component.description : item->component.title;
            EXPECT_STREQ(text, row[text_column].c_str()) << name;
            if (row[2] != "-") {
                EXPECT_EQ(item->component.group_id, atoi(row[2].c_str())) << name;
                EXPECT_EQ(item->component.sense_level, atoi(row[3].c_str())) << name;
            }
        }
    }
};

TEST_F(MenuLabelTest, EnglishWindowCarriesEveryLabel)
{
    // The language is taken once per process: a test before this one in
    // the same process may have taken another.
    axSetLanguange("C");
    editor_harness::startEditor({});
    checkWindow(5);
}

TEST_F(MenuLabelTest, JapaneseWindowCarriesEveryLabel)
{
    // The Japanese locale when the C library has it, else the language the
    // toolkit would derive from it.
    if (setlocale(LC_ALL, "ja_JP.UTF-8")) {
        setlocale(LC_ALL, "C");
        lang_.emplace("ja_JP.UTF-8");
        axSetLanguange("ja_JP.UTF-8");
    } else {
        axSetInternalLanguage("ja_JP.utf8");
    }
    editor_harness::startEditor({});
    checkWindow(6);
}

} // namespace
