/*
 * Checks the platform layer's helpers against fixed expectations: the seeded pseudo-random
 * sequence and its range, the draw table from random_draw_cases.h, integer scanning, printf-style
 * formatting, case-blind ordering and pattern matching, choosing a help document, and comparing
 * folder paths. The last two tests build real folders under the test temporary directory and
 * remove them at the end. The document test also switches the current directory and restores it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/runtime.h"
#include "random_draw_cases.h"

namespace {

TEST(Random, MatchesTheRunTimeSequence) {
    // Seed 1 must yield exactly these five values first; seeding 1 again checks that srand resets
    // the state rather than continuing from where it was.
    platform::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) {
        EXPECT_EQ(platform::rand(), value);
    }
    // Reseeding starts the same sequence again.
    platform::srand(1);
    EXPECT_EQ(platform::rand(), 41);
}

TEST(Random, StaysWithinFifteenBits) {
    // 100000 draws from one seed, each checked against 0 and kRandMax; ASSERT stops at the first
    // value out of range instead of reporting thousands of them.
    platform::srand(86399);
    for (int i = 0; i < 100000; ++i) {
        const int r = platform::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, platform::kRandMax);
    }
}

TEST(Random, DrawsRoundEachProductToDouble) {
    for (const RandomDrawCase& c : kRandomDrawCases) {
        // Each row gives r, n and the expected draw; the message names the row that failed.
        EXPECT_EQ(platform::RandomDraw(c.r, c.n), c.draw) << "r = " << c.r << ", n = " << c.n;
    }
}

TEST(ScanInt, ReadsAsPercentD) {
    struct Case {
        const char* text;
        bool read;
        int value;
    } cases[] = {
        {"30", true, 30},
        {"  -12x", true, -12},
        {"+7", true, 7},
        {"\t 5 min", true, 5},
        {"Random", false, 99},
        {"", false, 99},
        {"-", false, 99},
        {"- 5", false, 99},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"99999999999", true, 2147483647},
    };
    // value starts at 99 in every case, so a failed read is seen to leave it untouched; the last
    // case shows that a number past the int range is clamped to 2147483647 and still counts as
    // read.
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(platform::ScanInt(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Format, FormatsLikePrintf) {
    EXPECT_EQ(platform::Format("%d mins. %d secs.", -1, -5), "-1 mins. -5 secs.");
    EXPECT_EQ(platform::Format("%s", ""), "");
    // A 1000-character argument checks that the result comes back whole, 1001 characters long.
    const std::string longText(1000, 'x');
    EXPECT_EQ(platform::Format("%s!", longText.c_str()), longText + "!");
}

TEST(TextOrder, IgnoresCaseOfLetters) {
    EXPECT_EQ(platform::CompareNoCase("bell.wav", "BELL.WAV"), 0);
    // Without case folding 'b' would sort after 'I'; folded, b comes before i, so the result is
    // negative.
    EXPECT_LT(platform::CompareNoCase("bell.wav", "Internal Chime"), 0);
    // A text that is a prefix of the other sorts first.
    EXPECT_LT(platform::CompareNoCase("Internal Chime", "Internal Chime 2.wav"), 0);
    EXPECT_GT(platform::CompareNoCase("zen.wav", "Random Soundfile"), 0);
    EXPECT_TRUE(platform::StartsWithNoCase("Internal Chime 2.wav", "internal chime"));
    // A text shorter than the prefix never starts with it.
    EXPECT_FALSE(platform::StartsWithNoCase("Intern", "Internal"));
}

TEST(TextOrder, MatchesFilePatternsIgnoringCase) {
    EXPECT_TRUE(platform::MatchesPatternNoCase("bell.wav", "*.wav"));
    EXPECT_TRUE(platform::MatchesPatternNoCase("BELL.WAV", "*.wav"));
    // The star also matches nothing, so the bare extension matches; the pattern must reach the end
    // of the name, as the .txt case shows.
    EXPECT_TRUE(platform::MatchesPatternNoCase(".wav", "*.wav"));
    EXPECT_FALSE(platform::MatchesPatternNoCase("bell.wav.txt", "*.wav"));
    EXPECT_FALSE(platform::MatchesPatternNoCase("bell.wa", "*.wav"));
    EXPECT_TRUE(platform::MatchesPatternNoCase("a.b.wav", "*.wav"));
    EXPECT_TRUE(platform::MatchesPatternNoCase("x1.wav", "x?.wav"));
}

}  // namespace

// Help's page: the folder's own, else the one installed with the program,
// else nothing (a file that is not there would only show the browser's error).
TEST(DocumentFor, TheFoldersPageElseTheInstalledOneElseNothing) {
    namespace fs = std::filesystem;
    // folder becomes the current directory, while share stands for the install location, holding
    // help.html and a directory named page.html.
    const fs::path top = fs::path(testing::TempDir()) / "selvantora-document";
    fs::remove_all(top);
    fs::create_directories(top / "folder");
    fs::create_directories(top / "share");
    fs::create_directories(top / "share/page.html");  // a folder so named is no page
    std::ofstream(top / "share/help.html") << "installed";
    const fs::path was = platform::CurrentDirectory();
    platform::SetCurrentDirectory(top / "folder");

    EXPECT_EQ(platform::DocumentFor("help.html", top / "share").file, top / "share/help.html");
    // With an empty install path and no copy in the current folder, nothing is found.
    EXPECT_EQ(platform::DocumentFor("help.html", {}).file, fs::path());
    EXPECT_EQ(platform::DocumentFor("page.html", top / "share").file, fs::path());
    // Once the current folder holds its own help.html, it wins over the installed one.
    std::ofstream(top / "folder/help.html") << "the folder's";
    EXPECT_EQ(platform::DocumentFor("help.html", top / "share").file, top / "folder/help.html");
    // An address with a scheme passes through as the address, with no file.
    const platform::Document web = platform::DocumentFor("https://example.org/", top / "share");
    EXPECT_EQ(web.address, "https://example.org/");
    EXPECT_EQ(web.file, fs::path());

    // The checks above use EXPECT, so a failure still reaches this restore and the cleanup.
    platform::SetCurrentDirectory(was);
    fs::remove_all(top);
}

// Start at login is for this folder however its path was spelled.
TEST(SameFolder, HoweverSpelledButOnlyWhenThere) {
    namespace fs = std::filesystem;
    const fs::path top = fs::path(testing::TempDir()) / "selvantora-same-folder";
    fs::remove_all(top);
    fs::create_directories(top / "My Bells");
    fs::create_directories(top / "other");
    // The second path reaches the same folder through .. and ., so it must be resolved before
    // comparing.
    EXPECT_TRUE(platform::SameFolder(top / "My Bells", top / "other/../My Bells/."));
    EXPECT_FALSE(platform::SameFolder(top / "My Bells", top / "other"));
    // A folder that does not exist is never the same, even when both spellings are identical.
    EXPECT_FALSE(platform::SameFolder(top / "gone", top / "gone"));
    EXPECT_FALSE(platform::SameFolder({}, {}));
    fs::remove_all(top);
}
