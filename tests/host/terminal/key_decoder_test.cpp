#include "host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

// Keys as text: a character as itself, an extended key as "0:scan".
std::string shown(const common::Key& k) {
    if (k.length == 1) return std::string(1, k.bytes[0]);
    return "0:" + std::to_string(static_cast<unsigned char>(k.bytes[1]));
}

using Family = host::KeyDecoder::Family;

Keys decode(const std::string& bytes, bool settled, Family family = Family::xterm) {
    host::KeyDecoder d(family);
    d.feed(bytes.data(), bytes.size());
    Keys keys;
    while (auto k = d.next(settled)) keys.push_back(shown(*k));
    return keys;
}

struct Case {
    const char* terminal;
    const char* key;
    std::string bytes;
    Keys keys;
};

// What the terminals send for each key, and the PC key it stands for.
const Case cases[] = {
    {"any", "characters", "a\r\x03 ", {"a", "\r", "\x03", " "}},
    {"any", "Ctrl-@ (NUL)", std::string(1, '\0'), {"0:3"}},
    {"any", "e-acute in UTF-8", "\xc3\xa9", {"\x82"}},
    {"any", "a character code page 437 lacks", "\xe2\x82\xac", {"0:255"}},
    // xterm, normal cursor mode, and its modifiers
    {"xterm", "arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {"0:72", "0:80", "0:77", "0:75"}},
    {"xterm", "Home End", "\x1b[H\x1b[F", {"0:71", "0:79"}},
    {"xterm", "Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"0:82", "0:83", "0:73", "0:81"}},
    {"xterm", "F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {"0:59", "0:60", "0:61", "0:62"}},
    {"xterm",
     "F5-F12",
     "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {"0:63", "0:64", "0:68", "0:133", "0:134"}},
    {"xterm", "Shift-F1 F5 F12", "\x1b[1;2P\x1b[15;2~\x1b[24;2~", {"0:84", "0:88", "0:136"}},
    {"xterm", "Ctrl-F1 F10 F11", "\x1b[1;5P\x1b[21;5~\x1b[23;5~", {"0:94", "0:103", "0:137"}},
    {"xterm", "Alt-F1 F4 F12", "\x1b[1;3P\x1b[1;3S\x1b[24;3~", {"0:104", "0:107", "0:140"}},
    {"xterm", "Meta-F2 (Alt as Meta)", "\x1b[1;9Q", {"0:105"}},
    {"xterm", "Ctrl-arrows", "\x1b[1;5A\x1b[1;5B\x1b[1;5D\x1b[1;5C", {"0:141", "0:145", "0:115", "0:116"}},
    {"xterm", "Alt-arrows", "\x1b[1;3A\x1b[1;3D", {"0:152", "0:155"}},
    {"xterm", "Shift-arrow is the arrow", "\x1b[1;2A", {"0:72"}},
    {"xterm", "Ctrl-Home Ctrl-PgDn Ctrl-Del", "\x1b[1;5H\x1b[6;5~\x1b[3;5~", {"0:119", "0:118", "0:147"}},
    {"xterm", "Ctrl-Alt-Del: Alt wins", "\x1b[3;7~", {"0:163"}},
    {"xterm", "Shift-Tab", "\x1b[Z", {"0:15"}},
    {"xterm", "keypad 5", "\x1b[E", {"0:76"}},
    {"xterm", "Ctrl-keypad 5", "\x1b[1;5E", {"0:143"}},
    {"xterm", "modifyOtherKeys Ctrl-Tab, Alt-c", "\x1b[27;5;9~\x1b[27;3;99~", {"0:148", "0:46"}},
    {"xterm", "Menu key (F16): no PC key, still one", "\x1b[29~", {"0:255"}},
    {"xterm", "bracketed paste marks", "\x1b[200~x\x1b[201~", {"0:255", "x", "0:255"}},
    // xterm, application cursor and keypad mode
    {"xterm app", "arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {"0:72", "0:80", "0:77", "0:75"}},
    {"xterm app", "Home End", "\x1bOH\x1bOF", {"0:71", "0:79"}},
    {"xterm app", "keypad 5, Enter, digits", "\x1bOE\x1bOM\x1bOp\x1bOy\x1bOk", {"0:76", "\r", "0", "9", "+"}},
    {"xterm app", "older Shift-F1, Ctrl-F3", "\x1bO2P\x1bO5R", {"0:84", "0:96"}},
    // Alt and Meta with a character
    {"any",
     "Alt-letters",
     "\x1b"
     "c\x1b"
     "C\x1bq\x1bm",
     {"0:46", "0:46", "0:16", "0:50"}},
    {"any",
     "Alt-digits",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {"0:120", "0:129", "0:130", "0:131"}},
    {"any", "Alt-] and Alt-;", "\x1b]\x1b;", {"0:27", "0:39"}},
    {"any", "Alt-Enter Alt-Tab Alt-Backspace", "\x1b\r\x1b\t\x1b\x7f", {"0:28", "0:165", "0:14"}},
    {"any", "Alt-Space", "\x1b ", {" "}},
    {"any",
     "Meta as the eighth bit",
     "\xf8\xe1"
     "a",
     {"0:45", "0:30", "a"}},
    {"kitty", "CSI u: Alt-c, Ctrl-a, Shift-Tab", "\x1b[99;3u\x1b[97;5u\x1b[9;2u", {"0:46", "\x01", "0:15"}},
    // the Linux console
    {"linux", "F1-F5", "\x1b[[A\x1b[[B\x1b[[E", {"0:59", "0:60", "0:63"}},
    {"linux", "Home End", "\x1b[1~\x1b[4~", {"0:71", "0:79"}},
    {"linux", "keypad 5", "\x1b[G", {"0:76"}},
    // rxvt
    {"rxvt", "Home End", "\x1b[7~\x1b[8~", {"0:71", "0:79"}},
    {"rxvt", "Shift-arrows", "\x1b[a\x1b[d", {"0:72", "0:75"}},
    {"rxvt", "Ctrl-arrows", "\x1bOa\x1bOc", {"0:141", "0:116"}},
    {"rxvt", "Alt-arrows", "\x1b\x1b[A\x1b\x1b[C", {"0:152", "0:157"}},
    {"rxvt", "Ctrl-F1 Ctrl-F12 Ctrl-Home", "\x1b[11^\x1b[24^\x1b[7^", {"0:94", "0:138", "0:119"}},
    {"rxvt", "Shift-F3 Shift-F10 Shift-F11", "\x1b[25~\x1b[34~\x1b[23$", {"0:86", "0:93", "0:135"}},
    {"rxvt", "Shift-Ins, Ctrl-Shift-F5", "\x1b[2$\x1b[15@", {"0:82", "0:98"}},
    // tmux and screen send xterm's forms, screen's Home and End as VT220's
    {"tmux", "Ctrl-Right, Shift-F2", "\x1b[1;5C\x1b[1;2Q", {"0:116", "0:85"}},
    {"screen", "Home End", "\x1b[1~\x1b[4~", {"0:71", "0:79"}},
    // st outside keypad mode: Delete (also keypad and Alt-Delete) and Insert
    // as editing commands; its F1 is xterm's
    {"st-256color", "Delete Insert", "\x1b[P\x1b[4h", {"0:83", "0:82"}},
    {"st", "F1 and Shift-F1", "\x1bOP\x1b[1;2P", {"0:59", "0:84"}},
    {"xterm", "a bare CSI P elsewhere is still F1", "\x1b[P", {"0:59"}},
};

TEST(KeyDecoder, SequencesOfEachTerminalAsPcKeys) {
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes, false, host::KeyDecoder::family_of(c.terminal)), c.keys)
            << c.terminal << ": " << c.key;
}

// F13 to F20: the same bytes are different keys on each terminal.
TEST(KeyDecoder, ShiftedFunctionKeysByTerminal) {
    const std::string f13_f14_f20 = "\x1b[25~\x1b[26~\x1b[34~";
    EXPECT_EQ(decode(f13_f14_f20, false, Family::linux_console), (Keys{"0:84", "0:85", "0:91"}));
    EXPECT_EQ(decode(f13_f14_f20, false, Family::rxvt), (Keys{"0:86", "0:87", "0:93"}));
    EXPECT_EQ(decode(f13_f14_f20, false, Family::xterm), (Keys{"0:255", "0:255", "0:255"}));
    EXPECT_EQ(host::KeyDecoder::family_of("linux-16color"), Family::linux_console);
    EXPECT_EQ(host::KeyDecoder::family_of("rxvt-unicode-256color"), Family::rxvt);
    EXPECT_EQ(host::KeyDecoder::family_of("tmux-256color"), Family::xterm);
    EXPECT_EQ(host::KeyDecoder::family_of(nullptr), Family::xterm);
}

// The terminal's own description first: its sequences are its keys, even
// where a guess by the family would read them otherwise, and of two that
// both begin the bytes the longer; the rest is read by the family still.
TEST(KeyDecoder, TheTerminalsOwnKeySequencesComeFirst) {
    using host::pc::Named;
    std::vector<host::KeyDecoder::KnownKey> known = {{"\x1b[P", Named::del},
                                                     {"\x1b[11", Named::home},
                                                     {"\x1b[11~", Named::f1},
                                                     {"\x1b[11;5~", host::pc::function_key(5)},
                                                     {"\x7f", Named::del}};
    host::KeyDecoder d(Family::xterm, known);
    std::string bytes = "\x1b[P\x1b[11;5~\x1b[11~\x1bOQ\x7f";
    d.feed(bytes.data(), bytes.size());
    Keys keys;
    while (auto k = d.next(false)) keys.push_back(shown(*k));
    // A single byte stays a character, whatever the description says.
    EXPECT_EQ(keys, (Keys{"0:83", "0:63", "0:59", "0:60", "\x7f"}));
}

// Whatever arrives in pieces is one key as long as the pieces come in time;
// what has not finished when time is up is read as typed.
TEST(KeyDecoder, SplitReadsAndTimeouts) {
    struct Split {
        const char* what;
        std::vector<std::string> pieces;
        Keys keys;
    } splits[] = {
        {"CSI in three reads", {"\x1b", "[1;", "5A"}, {"0:141"}},
        {"SS3 in two", {"\x1bO", "P"}, {"0:59"}},
        {"Linux F1 in two", {"\x1b[", "[A"}, {"0:59"}},
        {"rxvt Alt-Up in two", {"\x1b\x1b", "[A"}, {"0:152"}},
        {"UTF-8 in two", {"\xc3", "\xa9"}, {"\x82"}},
        {"Alt-x in two", {"\x1b", "x"}, {"0:45"}},
    };
    for (const Split& s : splits) {
        host::KeyDecoder d;
        Keys keys;
        for (const std::string& piece : s.pieces) {
            d.feed(piece.data(), piece.size());
            while (auto k = d.next(false)) keys.push_back(shown(*k));
        }
        EXPECT_FALSE(d.incomplete()) << s.what;
        EXPECT_EQ(keys, s.keys) << s.what;
    }

    struct Timeout {
        const char* what;
        std::string bytes;
        Keys keys;
    } timeouts[] = {
        {"lone ESC is Escape", "\x1b", {"\x1b"}},
        {"ESC [ is Alt-[", "\x1b[", {"0:26"}},
        {"ESC O is Alt-O", "\x1bO", {"0:24"}},
        {"ESC ESC is Alt-Esc", "\x1b\x1b", {"0:1"}},
        {"an unfinished sequence: Alt-[ and the rest typed", "\x1b[1", {"0:26", "1"}},
        {"a lone lead byte is Meta", "\xc3", {"0:46"}},
    };
    for (const Timeout& t : timeouts) {
        EXPECT_EQ(decode(t.bytes, false), Keys{}) << t.what << ": waits while more may come";
        host::KeyDecoder d;
        d.feed(t.bytes.data(), t.bytes.size());
        EXPECT_TRUE(d.incomplete()) << t.what;
        EXPECT_EQ(decode(t.bytes, true), t.keys) << t.what;
    }
}

}  // namespace
