#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as text: a character as itself, an extended key as "0:scan".
std::vector<std::string> decode(const std::string& bytes, bool settled) {
    host::KeyDecoder d;
    d.feed(bytes.data(), bytes.size());
    std::vector<std::string> keys;
    while (auto k = d.next(settled)) {
        if (k->length == 1)
            keys.push_back(std::string(1, k->bytes[0]));
        else
            keys.push_back("0:" + std::to_string(static_cast<unsigned char>(k->bytes[1])));
    }
    return keys;
}

using Keys = std::vector<std::string>;

TEST(KeyDecoder, SequencesInEitherFormAsPcKeys) {
    struct Case {
        const char* bytes;
        Keys keys;
    } cases[] = {
        {"a\r\x03", {"a", "\r", "\x03"}},
        {"\x1b[A\x1bOA", {"0:72", "0:72"}},
        {"\x1b[B\x1b[C\x1b[D", {"0:80", "0:77", "0:75"}},
        {"\x1b[H\x1bOH\x1b[1~\x1b[F\x1bOF\x1b[4~", {"0:71", "0:71", "0:71", "0:79", "0:79", "0:79"}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"0:82", "0:83", "0:73", "0:81"}},
        {"\x1bOP\x1b[11~\x1b[[A", {"0:59", "0:59", "0:59"}},
        {"\x1bOS\x1b[15~\x1b[17~\x1b[21~", {"0:62", "0:63", "0:64", "0:68"}},
        {"\x1b[23~\x1b[24~", {"0:133", "0:134"}},
        {"\x1b[1;5A\x1b[1;2P", {"0:72", "0:59"}},  // modifiers read past
        {"\x1b[200~x", {"x"}},                     // no PC key: dropped whole
        {"\x1bx", {"\x1b", "x"}},                  // Escape, then a character
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, false), c.keys) << c.bytes + 1;
}

TEST(KeyDecoder, LoneEscapeWaitsUntilNothingMoreCame) {
    EXPECT_EQ(decode("\x1b", false), Keys{});
    EXPECT_EQ(decode("\x1b", true), Keys{"\x1b"});
    EXPECT_EQ(decode("\x1b[1", false), Keys{});
    EXPECT_EQ(decode("\x1b[1", true), (Keys{"\x1b", "[", "1"}));

    host::KeyDecoder d;
    d.feed("\x1b[", 2);
    EXPECT_TRUE(d.incomplete());
    EXPECT_FALSE(d.next(false));
    d.feed("A", 1);
    EXPECT_FALSE(d.incomplete());
    auto k = d.next(false);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->length, 2);
    EXPECT_EQ(k->bytes[1], 72);
}

}  // namespace
