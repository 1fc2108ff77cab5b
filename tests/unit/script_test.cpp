/*
 * Gives short scripts to the parser as text and checks what comes back: the commands with their
 * values, or an error that starts with the number of the bad line. Nothing is executed here.
 */
#include <gtest/gtest.h>

#include "platform/app/script.h"

using rl::ParseScript;
using K = rl::ScriptCommand::Kind;

TEST(ScriptTest, ParsesEveryCommand) {
    auto s = ParseScript(
        "# a comment\n"
        "wait 2.5\n"
        "frames 3   # trailing comment\n"
        "tap TapToPlay\n"
        "tap\n"
        "drag Carselect -40\n"
        "type NameField Max #1 driver\n"
        "focus lost\n"
        "store int Coins -7\n"
        "store str Name  two  words # kept\n"
        "call popup Ok Shortage\n"
        "wait-for active obj=saveme on=true 20\n"
        "wait-for scene\n"
        "key escape\n"
        "quit\n");
    ASSERT_FALSE(s.error) << *s.error;
    // Stops the test on a wrong count, so the fixed indexes below stay in range.
    ASSERT_EQ(s.commands.size(), 14u);
    const auto& c = s.commands;
    EXPECT_EQ(c[0].kind, K::Wait);
    EXPECT_DOUBLE_EQ(c[0].number, 2.5);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_EQ(c[2].name, "TapToPlay");
    EXPECT_EQ(c[3].kind, K::TapNothing);
    EXPECT_DOUBLE_EQ(c[4].number, -40);
    EXPECT_EQ(c[5].text, "Max #1 driver") << "typed text runs to the end of the line";
    EXPECT_FALSE(c[6].on);
    EXPECT_EQ(c[7].count, -7);
    // One space ends the key and the rest belongs to the value, so the second space, the double
    // space and the # are all kept.
    EXPECT_EQ(c[8].text, " two  words # kept");
    EXPECT_EQ(c[9].words, (std::vector<std::string>{"popup", "Ok", "Shortage"}));
    // The two key=value words become fields, and the bare number after them is the time limit.
    EXPECT_EQ(c[10].fields.size(), 2u);
    EXPECT_DOUBLE_EQ(c[10].number, 20);
    EXPECT_DOUBLE_EQ(c[11].number, 60) << "default time limit";
    EXPECT_EQ(c[12].kind, K::Key);
    EXPECT_EQ(c[12].name, "escape");
    EXPECT_EQ(c[13].kind, K::Quit);
}

TEST(ScriptTest, BadLinesNameTheirLineNumber) {
    struct Case {
        const char* text;
        const char* line;
    };
    // 99999999999 is refused because it is beyond a 32-bit integer, whose largest value is
    // 2147483647.
    for (Case c : {Case{"wait\n", "line 1:"},
                   {"frames 1\nwait abc\n", "line 2:"},
                   {"frames -1\n", "line 1:"},
                   {"\n\nfly away\n", "line 3:"},
                   {"focus maybe\n", "line 1:"},
                   {"store int Coins 99999999999\n", "line 1:"},
                   {"store int Coins\n", "line 1:"},
                   {"wait-for\n", "line 1:"},
                   {"wait-for x a=1 soon\n", "line 1:"},
                   {"quit now\n", "line 1:"},
                   {"tap a b\n", "line 1:"},
                   {"drag x\n", "line 1:"},
                   {"call\n", "line 1:"},
                   {"key\n", "line 1:"},
                   {"key f12\n", "line 1:"}}) {
        auto s = ParseScript(c.text);
        ASSERT_TRUE(s.error) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(s.error->rfind(c.line, 0), 0u) << *s.error;
        // One bad line discards the whole script, even the valid "frames 1" before it.
        EXPECT_TRUE(s.commands.empty());
    }
}
