/*
 * Checks the file layer beneath the desktop client: which names may become paths, how saved games
 * and profiles turn into text and back, and what a folder shared by several devices yields when it
 * is listed. Most tests build a value with Sample, format it, change the text or the file, and
 * parse it again. Those that touch the disk work in a folder of their own from TempDir, which they
 * remove at the end. The last one forks a writer and kills it, to show that a reader finds a whole
 * file whatever the moment.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/clients/desktop/CloudFiles.h"
#include "platform/engine/FileWrite.h"

namespace vemo::clients::desktop {
namespace {

namespace fs = std::filesystem;

// The process id keeps test processes that run side by side out of each other's folders. Ids come
// round again, so anything an earlier run left under the same name is removed first and a test
// starts from an empty folder.
fs::path TempDir(const std::string& name) {
    const fs::path dir =
        fs::path(VEMO_TEST_BINARY_DIR) / "cloud-files" / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The tests that edit the formatted text rely on these exact values. The data is 15 bytes long, so
// the text announces "data 15"; changing a field here means changing the matching replacement in
// RefusesEveryOtherText.
SavedGameFile Sample() {
    SavedGameFile file;
    file.name = "SavedGame";
    file.version = 3;
    file.playedMs = 90000;
    file.description = "Saved Game at 5/2/2026 6:00:30 PM";
    file.writer = "Zoë";
    file.device = "d-0123456789abcdef";
    file.modifiedTicks = 638000000000000000;
    const std::string data = "0:60000:0:0:0:4";
    file.data.assign(data.begin(), data.end());
    return file;
}

// A name is accepted when NameProblem has nothing to report. Dots are fine inside a name, as in
// "a..b", but not at its start, which rules out "..", hidden files and the dotted names of
// temporary files in one go. A name of 65 characters is refused for its length alone.
TEST(CloudNames, OnlyPlainNamesBecomePaths) {
    for (const char* refused :
         {"", ".", "..", "../x", "a/b", "/etc", ".hidden", "a b", "a\\b", "caf\xc3\xa9", "a\nb"}) {
        EXPECT_TRUE(NameProblem(refused)) << refused;
    }
    EXPECT_TRUE(NameProblem(std::string(65, 'a')));
    for (const char* fine : {"SavedGame", "TestGameSave", "save-8584", "v1.2", "a..b"}) {
        EXPECT_FALSE(NameProblem(fine)) << fine;
    }
    // Account names may hold characters that a path may not, so the key lowers the letters and
    // writes other bytes as an underscore and two hex digits: a space (0x20) becomes "_20", a dot
    // "_2e", a slash "_2f". The result must pass NameProblem itself, whatever the player typed.
    EXPECT_EQ(AccountKey("Jean Luc"), "jean_20luc");
    EXPECT_EQ(AccountKey("ALICE"), AccountKey("alice"));
    EXPECT_EQ(AccountKey("../x"), "_2e_2e_2fx");
    EXPECT_FALSE(NameProblem(AccountKey("Zoë / ..")));
    // The name a player sees is held to a looser rule than a path: letters outside ASCII pass,
    // while an empty name, a control character and a byte that is not valid UTF-8 do not.
    EXPECT_TRUE(PlayerNameProblem(""));
    EXPECT_TRUE(PlayerNameProblem("tab\there"));
    EXPECT_TRUE(PlayerNameProblem("\xff"));
    EXPECT_FALSE(PlayerNameProblem("Zoë"));
}

TEST(CloudSavedGameFile, ReadsBackWhatItWrites) {
    const SavedGameFile file = Sample();
    std::string problem;
    const auto back = ParseSavedGame(FormatSavedGame(file), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->name, file.name);
    EXPECT_EQ(back->version, file.version);
    EXPECT_EQ(back->playedMs, file.playedMs);
    EXPECT_EQ(back->description, file.description);
    EXPECT_EQ(back->writer, file.writer);
    EXPECT_EQ(back->device, file.device);
    EXPECT_EQ(back->modifiedTicks, file.modifiedTicks);
    EXPECT_EQ(back->data, file.data);
    // Any bytes as data, the empty data too.
    SavedGameFile binary = Sample();
    // A zero byte, a line break and a colon would each end the data early if the parser looked for
    // a terminator. They survive because the header announces the length and the parser takes that
    // many bytes.
    binary.data = {0, '\n', 0xff, ':'};
    EXPECT_EQ(ParseSavedGame(FormatSavedGame(binary))->data, binary.data);
    // Empty data must still give a saved game, not the empty result that stands for a refused
    // text.
    binary.data.clear();
    EXPECT_TRUE(ParseSavedGame(FormatSavedGame(binary)));
}

TEST(CloudSavedGameFile, RefusesEveryOtherText) {
    const std::string good = FormatSavedGame(Sample());
    // Replaces the first occurrence only, so the "\r\n" case below changes just the end of the
    // first line. If the searched text is not there, find returns npos and replace throws
    // std::out_of_range: a change of format stops the test rather than letting it parse an
    // unbroken text.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each text differs from the good one in a single place, so a refusal can only come from that
    // place. The long version has 20 digits and is above 18446744073709551615, the largest 64-bit
    // value, so it must be refused rather than wrap round. "03" is refused although it has a
    // value: a number has one spelling.
    const std::string broken[] = {
        "",
        good.substr(0, good.size() - 1),  // data cut short
        good + "x",                       // more data than announced
        replaced("vemo-saved-game 1", "vemo-saved-game 2"),
        replaced("name SavedGame", "name ../SavedGame"),
        replaced("version 3", "version -3"),
        replaced("version 3", "version 03"),
        replaced("version 3", "version 99999999999999999999"),
        replaced("played-ms 90000", "played-ms 9e4"),
        replaced("description Saved", "description \x01Saved"),
        replaced("description Saved", "description \x7fSaved"),  // DEL is a control byte too
        replaced("writer Zoë", "writer "),
        replaced("device d-", "device ../d-"),
        replaced("\nmodified", "\nmodifed"),
        replaced("data 15", "data 70000"),
        replaced("\nwriter", "\nextra 1\nwriter"),
        replaced("\n", "\r\n"),
    };
    // A refusal has two halves, the empty result and a reason in words, and both are required.
    for (const std::string& text : broken) {
        std::string problem;
        EXPECT_FALSE(ParseSavedGame(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

TEST(CloudProfileFile, ReadsBackAndRefusesTheRest) {
    ProfileFile profile{"Alice",
                        "d-1",
                        {{"leaderboard_cleared_level", 251}},
                        {{"achievement_clear_100_levels", 5}}};
    const std::string text = FormatProfile(profile);
    const auto back = ParseProfile(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bestScores, profile.bestScores);
    EXPECT_EQ(back->achievements, profile.achievements);
    // Cutting four bytes takes off the closing "end" line with its line break, so a profile cut
    // short is noticed. The others have no closing line at all, a slash in an id, the same id
    // twice, a negative score and an unknown kind of line.
    for (const std::string& bad :
         {text.substr(0, text.size() - 4), text + "x", std::string("vemo-profile 1\nname A\n"),
          std::string("vemo-profile 1\nname A\ndevice d\nscore x/y 1\nend\n"),
          std::string("vemo-profile 1\nname A\ndevice d\nscore x 1\nscore x 2\nend\n"),
          std::string("vemo-profile 1\nname A\ndevice d\nscore x -1\nend\n"),
          std::string("vemo-profile 1\nname A\ndevice d\nbadge x 1\nend\n")}) {
        EXPECT_FALSE(ParseProfile(bad)) << bad;
    }
}

// The folder gets five entries beside each other and each has its own fate: one is returned, two
// are reported and moved to broken/, and two, the text file and the link, are passed over without
// a word.
TEST(CloudFolderFiles, OversizedAndBrokenFilesAreSetAsideUnread) {
    const fs::path root = TempDir("aside");
    CloudFolder folder(root);
    std::string problem;
    ASSERT_TRUE(folder.Usable(problem, true)) << problem;
    const fs::path dir = folder.SavedGameDir("alice", "SavedGame");
    fs::create_directories(dir);
    ASSERT_TRUE(engine::WriteFileAtomically(folder.SavedGamePath("alice", "SavedGame", "d-good"),
                                            FormatSavedGame(Sample()), problem));
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the folder is listed.
    std::ofstream(dir / "d-garbage.vsave") << "not a saved game";
    {
        // A sparse file of 1 GB: refused by its size before anything is read.
        std::ofstream(dir / "d-huge.vsave");
        fs::resize_file(dir / "d-huge.vsave", 1ull << 30);
    }
    std::ofstream(dir / "ignored.txt") << "other files are not looked at";
    fs::create_symlink("/etc/passwd", dir / "d-link.vsave");

    std::vector<std::string> problems;
    const auto versions = folder.Versions("alice", "SavedGame", problems);
    ASSERT_EQ(versions.size(), 1u);
    // The file is called d-good, yet the device reported is the one written inside it: the listing
    // takes it from the content, not from the file name.
    EXPECT_EQ(versions[0].device, "d-0123456789abcdef");
    ASSERT_EQ(problems.size(), 2u);
    // The order is part of the check: the garbage file is reported before the huge one, although a
    // directory listing promises no order. The second report quotes the size, and 1 << 30 is
    // 1073741824.
    EXPECT_NE(problems[0].find("d-garbage"), std::string::npos);
    EXPECT_NE(problems[1].find("1073741824 bytes"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "d-garbage.vsave"));
    EXPECT_FALSE(fs::exists(dir / "d-huge.vsave"));
    // The name in broken/ is made of the saved game, the file's old name and a counter, so it
    // still tells where the file came from.
    EXPECT_TRUE(fs::exists(root / "broken" / "SavedGame-d-garbage.vsave.broken-1"));
    EXPECT_TRUE(fs::exists(dir / "ignored.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "d-link.vsave"));
    fs::remove_all(root);
}

TEST(CloudFolderFiles, ConflictingVersionsKeepTheLongestPlayedTime) {
    // The version number decides first and the played time only between equal versions. The older
    // file has played 99999 ms against 7000 and still loses, because its version is 2 and the
    // others have 3.
    SavedGameFile a = Sample(), b = Sample(), older = Sample();
    a.device = "d-a";
    a.playedMs = 5000;
    b.device = "d-b";
    b.playedMs = 7000;
    older.version = 2;
    older.playedMs = 99999;
    EXPECT_EQ(ResolveVersions({a, b, older})->device, "d-b");
    // The same two in the other order: the choice must not depend on how the files happened to be
    // listed.
    EXPECT_EQ(ResolveVersions({b, a})->device, "d-b");
    EXPECT_EQ(ResolveVersions({older})->playedMs, 99999);
    EXPECT_EQ(ResolveVersions({}), nullptr);
}

// A writer killed at any moment of a write leaves the old file or the new
// one, whole. The writer tells over a pipe each version it has put in place,
// so every kill falls after it has written: the file then holds the last
// version told of, or the one that was being written.
TEST(CloudFolderFiles, KillDuringAWriteLeavesOldOrNew) {
    const fs::path root = TempDir("kill");
    const fs::path file = root / "d-a.vsave";
    SavedGameFile game = Sample();
    // Data of the full permitted size makes a write take longer, which gives the kill more chance
    // to fall inside one.
    game.data.assign(SavedGameDataLimit, 'x');
    std::string problem;
    ASSERT_TRUE(engine::WriteFileAtomically(file, FormatSavedGame(game), problem));
    for (int round = 0; round < 12; ++round) {
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        // Versions of their own in every round.
        const uint64_t first = static_cast<uint64_t>(round + 1) << 32;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(told[0]);
            SavedGameFile next = game;
            // The child loops until it is killed and so never returns into the test framework,
            // where it would run the rest of the tests a second time.
            for (uint64_t v = first;; ++v) {
                next.version = v;
                std::string why;
                // The version is told only once the write has succeeded. A kill between the two
                // steps leaves the file one version ahead of the pipe, which is why the check
                // below accepts last + 1.
                if (engine::WriteFileAtomically(file, FormatSavedGame(next), why)) {
                    (void)!write(told[1], &v, sizeof v);
                }
            }
        }
        // The parent must give up its own writing end. While it stays open, the loop that empties
        // the pipe would wait for ever instead of seeing the end after the child has died.
        close(told[1]);
        uint64_t last = 0;
        // Waits for the first message, so the file is sure to hold a version of this round before
        // the kill.
        ASSERT_EQ(read(told[0], &last, sizeof last), static_cast<ssize_t>(sizeof last))
            << "round " << round << ": the writer wrote nothing";
        usleep(250 * round);  // from right after a write to a few writes on
        kill(child, SIGKILL);
        int status = 0;
        // Collects the dead child, and makes sure that nothing is writing to the file or the pipe
        // any more when they are read.
        waitpid(child, &status, 0);
        // Takes the messages that were still in the pipe at the kill; the last of them is the
        // newest version known to be in place.
        for (uint64_t v = 0; read(told[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v);) {
            last = v;
        }
        close(told[0]);
        std::string text;
        ASSERT_TRUE(ReadLimited(file, SavedGameFileLimit, text, problem)) << problem;
        // From here on the name read means the parsed game and hides the system call, so the pipe
        // has to be emptied above this line.
        const auto read = ParseSavedGame(text, &problem);
        ASSERT_TRUE(read) << "round " << round << ": " << problem;
        EXPECT_EQ(read->data.size(), SavedGameDataLimit);
        EXPECT_TRUE(read->version == last || read->version == last + 1)
            << "round " << round << ": version " << read->version << ", last written " << last;
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace vemo::clients::desktop
