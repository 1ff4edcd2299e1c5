// String tables: merge order, missing keys, Japanese tables in their
// locales' codes converted to UTF-8, and the built-in tables.
#include <gtest/gtest.h>

#include <cstring>

#include "base/kanji/locale.h"
#include "toolkit/core/strings.h"

namespace {

// "エラー" in Shift_JIS and EUC-JP, and in UTF-8.
const char kErrorSjis[] = "\x83\x47\x83\x89\x81\x5b";
const char kErrorEuc[] = "\xa5\xa8\xa5\xe9\xa1\xbc";
const char kErrorUtf8[] = "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc";

// A null key ends a table. AX_OK_LABEL is here on purpose to clash with a built-in key, and
// APP_ONLY_ENGLISH is missing from the Japanese tables below to show the fallback.
const AxStringTableEntry kAppEnglish[] = {
    {"APP_ONLY_ENGLISH", "english only"},
    {"APP_BOTH", "english both"},
    {"AX_OK_LABEL", "application ok"},
    {nullptr, nullptr},
};
const AxStringTableEntry kAppSjis[] = {
    {"APP_BOTH", kErrorSjis},
    {nullptr, nullptr},
};
const AxStringTableEntry kAppEuc[] = {
    {"APP_BOTH", kErrorEuc},
    {nullptr, nullptr},
};
// UTF-8 bytes filed under a Shift_JIS locale name. Converting them as Shift_JIS would garble them,
// so the merge has to notice that they need no conversion.
const AxStringTableEntry kAppUtf8UnderSjisName[] = {
    {"APP_BOTH", kErrorUtf8},
    {nullptr, nullptr},
};

// The string table and the language are shared by the whole process. SetUp empties both, so a test
// sees just what it registers itself. TearDown also builds the table again, so that later tests in
// the same program find the built-in texts.
class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        axFreeStringTable();
        axSetInternalLanguage("");
    }
    void TearDown() override
    {
        axFreeStringTable();
        axSetInternalLanguage("");
        axInitStringTable();
    }
};

TEST_F(StringTableTest, EnglishMergeOrderAndMissingKeys)
{
    // The order used throughout is register, set the language, then initialise. The initialisation
    // does the merging, so it comes after the tables and the language are in place.
    axAddStringTable("C", kAppEnglish);
    axSetInternalLanguage("C");
    axInitStringTable();
    EXPECT_STREQ(axGetString("APP_ONLY_ENGLISH"), "english only");
    // The built-in table is merged last: its text wins.
    EXPECT_STREQ(axGetString("AX_OK_LABEL"), "OK");
    // A doubled key ends with its second text.
    EXPECT_STREQ(axGetString("AX_PAGE_SETUP_PAPER_TITLE"), "Paper");
    const char *missing = "NO_SUCH_KEY";
    // This compares pointers and not texts: an unknown key returns the very pointer that was
    // passed in, so a caller must not free or change the result.
    EXPECT_EQ(axGetString(missing), missing);
    EXPECT_EQ(axGetString(nullptr), nullptr);
}

TEST_F(StringTableTest, JapaneseTablesInTheirLocalesCodesBecomeUtf8)
{
    struct Case {
        const char *name;
        const char *locale;
        const AxStringTableEntry *table;
        const char *internal;
    } cases[] = {
        {"Shift_JIS table for a Japanese language", "ja_JP.SJIS", kAppSjis, "ja_JP.SJIS"},
        {"EUC-JP table for an EUC-JP language", "ja_JP.eucJP", kAppEuc, "ja_JP.eucJP"},
        {"UTF-8 texts under a Shift_JIS name stay", "ja_JP.SJIS", kAppUtf8UnderSjisName, "ja_JP.SJIS"},
    };
    for (const Case &c : cases) {
        // Registered tables pile up until they are freed. Without this, the table of one case
        // would still take part in the next.
        axFreeStringTable();
        axAddStringTable("C", kAppEnglish);
        axAddStringTable(c.locale, c.table);
        axSetInternalLanguage(c.internal);
        axInitStringTable();
        // The three tables hold different bytes for the same word, and the lookup must give the
        // same UTF-8 text for each.
        EXPECT_STREQ(axGetString("APP_BOTH"), kErrorUtf8) << c.name;
        // Keys the Japanese table lacks show the English text.
        EXPECT_STREQ(axGetString("APP_ONLY_ENGLISH"), "english only") << c.name;
        // The built-in Japanese table (UTF-8 inside) comes last.
        EXPECT_STREQ(axGetString("AX_CANCEL_LABEL"), "キャンセル") << c.name;
        EXPECT_STREQ(axGetString("AX_FILE_MENU_LABEL"), "ファイル(&F)") << c.name;
        EXPECT_STREQ(axGetString("AX_OK_LABEL"), "OK") << c.name;
    }
}

// Texts the user reads in prompts, buttons and menus, in either language;
// the close question is spelt right.
TEST_F(StringTableTest, BuiltInTextsOfPromptsButtonsAndMenus)
{
    struct Case {
        const char *internal;
        const char *key;
        const char *text;
    } cases[] = {
        {"C", "AX_QUIT_QUESTION_MESSAGE", "Really quit?"},
        {"C", "AX_CLOSE_QUESTION_MESSAGE", "Really close window?"},
        {"C", "AX_MODIFY_QUIT_QUESTION_MESSAGE", "Modified files exist.\nQuit anyway?"},
        {"C", "AX_OVERWRITE_PROMPT_MESSAGE", "Overwrite existing file \"%s\"?"},
        {"C", "AX_SAVE_CHANGES_PROMPT_MESSAGE", "Do you want to save changes to \n\"%s\"?"},
        {"C", "AX_PAGE_SETUP_MARGIN_LEFT_LABEL", " Left:"},
        {"C", "AX_CLOSE_QUESTION_TITLE", "Close"},
        {"C", "AX_FILE_SELECTION_BUTTON", "Select..."},
        {"C", "AX_HELP_WITH_NAME_MENU_LABEL", "%s Hel&p"},
        {"C", "AX_PREFERENCE_MENU_LABEL", "Prefere&nce..."},
        {"C", "Enhanced Meta File", "Enhanced Meta File"},
        {"ja_JP.SJIS", "AX_SAVE_AS_MENU_LABEL", "名前を付けて保存(&A)..."},
        {"ja_JP.SJIS", "AX_QUIT_WITH_NAME_MENU_LABEL", "%sを終了(&Q)"},
        {"ja_JP.SJIS", "AX_FONT_SAMPLE_CONTENTS", "Aaあぁアァ亜宇"},
        {"ja_JP.SJIS", "AX_FONT_SAMPLE_CONTENTS_C", "AaBbYyZz"},
        {"ja_JP.SJIS", "AX_ERROR_TITLE", "エラー"},
        // The Japanese table has no character-set label: the key shows.
        {"ja_JP.SJIS", "AX_FONT_CHARSET_LABEL", "AX_FONT_CHARSET_LABEL"},
    };
    for (const Case &c : cases) {
        // The table is built anew for each row, so no text of the language before it can linger
        // and satisfy a check by accident.
        axFreeStringTable();
        axSetInternalLanguage(c.internal);
        axInitStringTable();
        EXPECT_STREQ(axGetString(c.key), c.text) << c.internal << " " << c.key;
    }
}

TEST_F(StringTableTest, RegistrationAndSupportedLocales)
{
    // A null table is accepted and the locale name is returned as usual, yet it does not count as
    // a registered table for the checks that follow.
    EXPECT_STREQ(axAddStringTable("ja_JP.SJIS", nullptr), "ja_JP.SJIS");
    // Without registered tables the built-in locale rows decide.
    EXPECT_EQ(axSupportLocale("ja_JP.eucJP"), 1);
    EXPECT_EQ(axSupportLocale(nullptr), 1);
    axAddStringTable("C", kAppEnglish);
    // Once one table has been registered, the registered locales decide instead of the built-in
    // rows: Japanese is refused now although it has a built-in table.
    EXPECT_EQ(axSupportLocale("C"), 1);
    EXPECT_EQ(axSupportLocale("ja_JP.SJIS"), 0);
    EXPECT_EQ(axSupportLocale("de_DE.UTF-8"), 0);
}

TEST_F(StringTableTest, BuiltInTablesAreCompleteAndUtf8)
{
    int english = 0, japanese = 0;
    for (const AxStringTableEntry *e = axEnglishStringTable; e->key; e++) english++;
    for (const AxStringTableEntry *e = axJapaneseStringTable; e->key; e++) {
        japanese++;
        // Every Japanese text is valid UTF-8: iconv would refuse it otherwise.
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(e->text); *p;) {
            // The lead byte tells how many bytes follow. The first byte of エ, 0xE3, masked with
            // 0xF0 gives 0xE0, so two more are expected: 0x82 and 0xA8.
            int extra = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : 3;
            p++;
            // Each following byte must have the form 10xxxxxx. The terminator does not, so a text
            // cut off inside a character stops the test here and the walk does not run past its
            // end.
            for (int i = 0; i < extra; i++, p++) ASSERT_EQ(*p & 0xC0, 0x80) << e->key;
        }
    }
    // The counts are of rows, so a doubled key counts twice. Adding or removing a built-in text
    // means changing these numbers as well.
    EXPECT_EQ(english, 156);
    EXPECT_EQ(japanese, 163);
}

TEST_F(StringTableTest, UnsupportedLanguageFallsBackToC)
{
    axAddStringTable("C", kAppEnglish);
    // The return value is the language that was really set. The lookup below works without a
    // separate axInitStringTable call.
    EXPECT_STREQ(axSetLanguange("xx_NOWHERE.UTF-8"), "C");
    EXPECT_STREQ(axGetString("APP_ONLY_ENGLISH"), "english only");
}

} // namespace
