// The reader of a hand-off start: what it takes, what it refuses, and that
// a start arriving in pieces reads as when it arrives whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "native/shell/instance_message.h"

namespace {

// Four bytes in the machine's own byte order, so these messages match a reader that takes its
// words in the same order.
std::string word(uint32_t value) { return std::string(reinterpret_cast<const char *>(&value), 4); }

// The length counts bytes and no terminator is added; a NUL inside the string is counted and kept.
std::string text(const std::string &bytes) { return word(uint32_t(bytes.size())) + bytes; }

// Builds magic, folder, argument count, then the arguments. The folder and each argument carry
// their own length, so start("/w", {"a.wav"}) takes 4 + 6 + 4 + 9 = 23 bytes.
std::string start(const std::string &folder, const std::vector<std::string> &args,
                  uint32_t magic = kInstanceMagic)
{
    std::string bytes = word(magic) + text(folder) + word(uint32_t(args.size()));
    for (const std::string &arg : args) bytes += text(arg);
    return bytes;
}

TEST(InstanceMessageTest, StartsAreTakenOrRefusedWhole)
{
    // The two cases over a bound end right after the offending word, so they must be refused from
    // the length or count alone, without waiting for the rest. "cut short" keeps 17 of 23 bytes,
    // which ends three bytes into the length of the name.
    struct Case {
        const char *what;
        std::string bytes;
        InstanceParse result;
        std::vector<std::string> args;
    } cases[] = {
        {"relative and absolute names",
         start("/w", {"a.wav", "/b.wav", "-opt", ""}),
         kInstanceComplete,
         {"/w/a.wav", "/b.wav", "-opt", ""}},
        {"the root folder", start("/", {"a.wav"}), kInstanceComplete, {"/a.wav"}},
        {"trailing bytes are ignored", start("/w", {"a"}) + "junk", kInstanceComplete, {"/w/a"}},
        {"no arguments", start("/w", {}), kInstanceComplete, {}},
        {"wrong magic", start("/w", {"a"}, 0x12345678u), kInstanceMalformed, {}},
        {"relative folder", start("w", {"a"}), kInstanceMalformed, {}},
        {"empty folder", start("", {"a"}), kInstanceMalformed, {}},
        {"NUL in the folder", start(std::string("/w\0x", 4), {"a"}), kInstanceMalformed, {}},
        {"NUL in a name", start("/w", {std::string("a\0b", 3)}), kInstanceMalformed, {}},
        {"quote in a name", start("/w", {"say \"hi\".wav"}), kInstanceMalformed, {}},
        {"quote in the folder", start("/a \"b\"", {"x.wav"}), kInstanceMalformed, {}},
        {"text beyond its bound", word(kInstanceMagic) + word(kInstanceMaxText + 1), kInstanceMalformed, {}},
        {"too many names",
         word(kInstanceMagic) + text("/") + word(kInstanceMaxArgs + 1),
         kInstanceMalformed,
         {}},
        {"cut short", start("/w", {"a.wav"}).substr(0, 17), kInstanceIncomplete, {}},
        {"nothing yet", "", kInstanceIncomplete, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args;
        size_t needed = 0;
        EXPECT_EQ(nativeInstanceParseStart(c.bytes.data(), c.bytes.size(), &args, &needed), c.result)
            << c.what;
        // Refused and unfinished starts expect an empty list here, so names read before the fault
        // must not be handed out.
        EXPECT_EQ(args, c.args) << c.what;
        // A needed size no larger than what has arrived would make a caller read again without new
        // bytes.
        if (c.result == kInstanceIncomplete) {
            EXPECT_GT(needed, c.bytes.size()) << c.what;
        }
    }
}

TEST(InstanceMessageTest, AllTextsTogetherStayWithinTheirBound)
{
    // 300 names of 4000 bytes each: every one within its own bound, all
    // together beyond the bound of the whole.
    std::vector<std::string> names(300, "/" + std::string(3999, 'n'));
    std::string bytes = start("/w", names);
    std::vector<std::string> args;
    // The needed size may be left out by passing null.
    EXPECT_EQ(nativeInstanceParseStart(bytes.data(), bytes.size(), &args, nullptr), kInstanceMalformed);
    EXPECT_TRUE(args.empty());
}

TEST(InstanceMessageTest, AStartArrivingByteByByteReadsAsAWholeOne)
{
    std::string bytes = start("/home/u", {"take.wav", "/abs.wav"});
    std::vector<std::string> args;
    size_t needed = 0;
    int reads = 0;
    InstanceParse result = kInstanceIncomplete;
    for (size_t arrived = 1; arrived <= bytes.size() && result == kInstanceIncomplete; arrived++) {
        // Skips lengths the last read called too short. For this start the reads fall at 1, 4, 8,
        // 15, 19, 23, 31, 35 and 43 bytes; a needed size beyond the whole would end the loop still
        // incomplete and fail below.
        if (arrived < needed) continue;
        reads++;
        result = nativeInstanceParseStart(bytes.data(), arrived, &args, &needed);
        if (result == kInstanceIncomplete) {
            EXPECT_GT(needed, arrived);
        }
    }
    EXPECT_EQ(result, kInstanceComplete);
    EXPECT_EQ(args, (std::vector<std::string>{"/home/u/take.wav", "/abs.wav"}));
    // Read at the first byte and then once per field (magic, folder length
    // and bytes, count, two names of length and bytes), not once per byte.
    EXPECT_EQ(reads, 9);
}

} // namespace
