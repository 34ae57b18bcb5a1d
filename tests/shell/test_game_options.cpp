#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game_options.h"

// The game's command line: what it takes, and each refusal in its words.
TEST(GameOptions, TakesAGhostOrHelpAndRefusesTheRestInWords) {
    struct Case {
        std::vector<std::string> words;
        bool taken;
        const char* ghost;    // when taken
        const char* message;  // when refused
    };
    const Case cases[] = {
        {{}, true, "", ""},
        {{"--ghost", "best.replay"}, true, "best.replay", ""},
        {{"--help"}, true, "", ""},
        {{"--ghost"}, false, "", "--ghost needs a file name"},
        {{"--ghost", ""}, false, "", "--ghost needs a file name"},  // no name is no ghost taken in silence
        {{"--ghost", "", "--ghost", "b.replay"}, false, "", "--ghost needs a file name"},
        {{"--ghost", "a.replay", "--ghost", "b.replay"}, false, "", "one ghost at a time"},
        {{"--fullscreen"}, false, "", "unknown argument '--fullscreen'"},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string message;
        const std::string line = testing::PrintToString(c.words);
        ASSERT_EQ(readGameOptions(c.words, options, message), c.taken) << line;
        if (c.taken)
            EXPECT_EQ(options.ghost, c.ghost) << line;
        else
            EXPECT_EQ(message, c.message) << line;
    }
    GameOptions options;
    std::string message;
    ASSERT_TRUE(readGameOptions({"-h"}, options, message));
    EXPECT_TRUE(options.help);
}
