// The "My levels" screen on the null back end: what it lists from a levels
// folder holding more than our own files, and the four ways on from a card
// (play, share, delete; a friend's code) as a player presses them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "board/LevelCode.h"
#include "board/LevelText.h"
#include "board/LevelThumbnail.h"
#include "board/MyLevels.h"
#include "board/SharedLevel.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Resources.h"
#include "screens/EditorSession.h"
#include "services/Controller.h"
#include "services/MyLevelsController.h"
#include "services/Notice.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// A shipped level's text ("1Joy", 5).
std::string LevelFile(const char* pack, int level) {
    // Builds the resource name, such as "Levels/1Joy/5", and dereferences the result at once: the
    // level has to exist.
    return *engine::Resources::LoadText("Levels/" + std::string(pack) + "/" +
                                        std::to_string(level));
}

// A sharer of a game that runs at an address (the browser's).
class PageShareSheet final : public clients::ShareSheet {
public:
    // Keeps the intents as the screen built them, for a test to look into afterwards.
    std::vector<clients::ShareIntent> intents;
    // Answers through the main thread's queue and not inside the call, so the screen hears of it
    // only in a later frame. Tests have to run some frames before they look at the note.
    void StartChooser(const clients::ShareIntent& intent, const std::string&,
                      OpenedCallback callback) override {
        intents.push_back(intent);
        engine::MainThreadQueue::Main().Post([callback] { callback(true); });
    }
    std::string PageAddress() const override { return "https://vemo.example.org/play/"; }
};

// Gives each test its own data folder with an empty levels folder in it. A test puts its files
// there and then calls Open, so that the screen reads what a player's disk would hold.
class MyLevelsScreen : public PlayScreenFixture {
protected:
    MyLevelsScreen() {
        RegisterServiceBehaviours(engine);
        data = fs::path(VEMO_TEST_BINARY_DIR) /
               ("mylevels-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Without this, files left by a run that was broken off would show up as extra cards.
        fs::remove_all(data);
        fs::create_directories(data / "levels");
        engine.SetDataFolder(data);
        // The shared level and the editor's session are static and outlive a scene, so they are
        // reset around the tests. One left over would look like a level the test had opened.
        SharedLevel::Clear();
    }
    ~MyLevelsScreen() override {
        SharedLevel::Clear();
        EditorSession::Reset();
        fs::remove_all(data);
    }

    // The stream closes at the end of the statement, so the file is whole before the screen reads
    // it. The levels folder must exist; without it nothing is written and nothing is reported.
    void Put(const std::string& file, const std::string& text) {
        std::ofstream(data / "levels" / file) << text;
    }
    // Loads the scene anew even if it is already showing, so files put there since are listed. A
    // failed ASSERT leaves only this function, and the test goes on after it.
    void Open() {
        ASSERT_TRUE(engine.LoadScene("MyLevels"));
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), "MyLevels") << engine.LastLoadError();
    }
    // Dereferences without a check, so it is for use while "MyLevels" is the scene. Ask again
    // after a scene change and don't keep the reference.
    MyLevelsController& Screen() {
        return *engine.Find("MyLevelsController").GetBehaviour<MyLevelsController>();
    }
    // Looks at the parents too: an object that is switched on under a hidden one counts as not
    // active.
    bool Active(const std::string& name) const { return Find(name).ActiveInHierarchy(); }
    // Sends the whole text as one event, the way a paste arrives, and not letter by letter.
    void Type(const std::string& text) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Text;
        e.text = text;
        engine.HandleEvent(e);
        Frames(1);
    }

    fs::path data;
};

TEST_F(MyLevelsScreen, ListsOnlyTheGamesOwnReadableLevelsFourToAPage) {
    // The gaps at 3 and 6 are filled below with files that can't be read as levels. Five good
    // levels at four to a page make a full page and a second one with a single card.
    for (int n : {1, 2, 4, 5, 7}) {
        Put("level-" + std::to_string(n) + ".txt", LevelFile("1Joy", n));
    }
    Put("level-3.txt", "1 2 this is no level\n");             // broken: passed over
    Put("level-6.txt", "");                                   // empty: passed over
    Put("notes.txt", LevelFile("1Joy", 9));                   // not one of our names
    Put("level-08.txt", LevelFile("1Joy", 8));                // nor this
    fs::create_directories(data / "levels" / "level-9.txt");  // a folder
    Open();
    std::vector<int> numbers;
    for (const auto& listed : Screen().Levels()) {
        numbers.push_back(listed.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 5, 7}));
    EXPECT_FALSE(Active("EmptyNote"));
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(Active("LevelCard_" + std::to_string(slot))) << slot;
        // A card's picture is built from child objects, so one without children would be blank.
        EXPECT_GT(Find("Thumb_" + std::to_string(slot)).ChildCount(), 0u) << slot;
    }
    // Slots count from 0, so slot 2 is the third level listed. The name comes from the file's
    // number, 4, and not from the place in the list.
    EXPECT_EQ(TextOf("LevelName_2"), "My level 4");
    EXPECT_EQ(TextOf("PageText"), "1 / 2");
    EXPECT_FALSE(Find("PrevPageButton").GetButton()->enabled);

    Click("NextPageButton");
    // Page() counts from 0 while the text counts from 1, so page 1 reads "2 / 2".
    EXPECT_EQ(Screen().Page(), 1);
    EXPECT_EQ(TextOf("PageText"), "2 / 2");
    // The cards are used again: slot 0 now shows the fifth level, number 7, and the other three
    // slots have to be hidden.
    EXPECT_EQ(TextOf("LevelName_0"), "My level 7");
    for (int slot = 1; slot < 4; ++slot) {
        EXPECT_FALSE(Active("LevelCard_" + std::to_string(slot))) << slot;
    }
    EXPECT_FALSE(Find("NextPageButton").GetButton()->enabled);
    // Nothing in the folder was touched.
    EXPECT_TRUE(fs::exists(data / "levels" / "level-3.txt"));
    // Files that are passed over may be the player's own, so listing must not tidy them away.
    EXPECT_TRUE(fs::exists(data / "levels" / "notes.txt"));
}

TEST_F(MyLevelsScreen, WithoutLevelsSaysWhatToDo) {
    fs::remove_all(data / "levels");  // a new player has no folder at all
    Open();
    EXPECT_TRUE(Active("EmptyNote"));
    EXPECT_NE(TextOf("EmptyNote").find("New level"), std::string::npos);
    EXPECT_TRUE(Active("NewLevelButton"));
    // None of the card slots may stay visible with nothing behind it, and a page count would make
    // no sense either.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_FALSE(Active("LevelCard_" + std::to_string(slot)));
    }
    EXPECT_FALSE(Active("PageText"));
    EXPECT_TRUE(Active("EnterCodeButton"));
}

TEST_F(MyLevelsScreen, PlayingALevelMovesNoPackAndLeadsBackHere) {
    // The two levels come from different packs, so a mix-up of the cards would show in the text
    // compared below.
    Put("level-1.txt", LevelFile("1Joy", 1));
    Put("level-2.txt", LevelFile("3Happy", 12));
    // A value other than the default, so that any change to the pack's progress would be noticed
    // at the end.
    SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 7);
    Open();
    Click("PlayButton_1");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play") << engine.LastLoadError();
    ASSERT_NE(SharedLevel::Current(), nullptr);
    // Compared after parsing and formatting again, since the shipped file's own spacing need not
    // match what FormatLevelText writes.
    EXPECT_EQ(SharedLevel::Text(), FormatLevelText(ParseLevel(LevelFile("3Happy", 12), "x")));
    EXPECT_EQ(TextOf("CurrentLevel"), "My level 2");
    // Its clear menu has one way on, back to the list.
    EXPECT_EQ(TextOf("ClearNextButtonLabel"), "My levels");
    EXPECT_FALSE(Find("ClearLevelsButton").ActiveSelf());
    Seconds(1.5);
    // The menu bar's way back, and the back key, both come back here.
    engine.Find("MenuController").Send("SelectLevel");
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "MyLevels");
    // The shared level must be dropped on the way out, or the next play from a pack could still
    // find it.
    EXPECT_EQ(SharedLevel::Current(), nullptr);
    Click("PlayButton_0");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play");
    Seconds(1.5);
    engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "MyLevels");
    EXPECT_EQ(SharedLevel::Current(), nullptr);
    // After two plays the joy pack is still at level 7 and has no cleared level, so playing one's
    // own level leaves the packs' progress alone.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 0), 7);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), 0);
}

TEST_F(MyLevelsScreen, EditOpensTheEditorOnTheSavedLevelAndNewLevelOnAnEmptyOne) {
    Put("level-1.txt", LevelFile("1Joy", 1));
    Put("level-2.txt", LevelFile("1Joy", 2));
    Open();
    Click("EditButton_1");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), EditorSession::SceneName) << engine.LastLoadError();
    // The name is kept without ".txt". It tells the editor which file it works on, and an empty
    // one means a level that was never saved.
    EXPECT_EQ(EditorSession::SavedName(), "level-2");
    EXPECT_EQ(EditorSession::ReturnScene(), "MyLevels");
    std::string error;
    const auto drafted = EditorSession::Draft().ToLayout(error);
    ASSERT_TRUE(drafted) << error;
    // Compares the number of cells in the two thumbnails, which is enough to show that the draft
    // isn't empty or another size of level, but not that every cell is equal.
    EXPECT_EQ(ThumbnailOf(*drafted).cells.size(),
              ThumbnailOf(ParseLevel(LevelFile("1Joy", 2), "x")).cells.size());

    Open();
    Click("NewLevelButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), EditorSession::SceneName);
    EXPECT_EQ(EditorSession::SavedName(), "");
    // An unpainted draft gives no layout, so this tells a fresh start from the level edited just
    // before.
    EXPECT_FALSE(EditorSession::Draft().ToLayout(error));  // nothing painted yet
    EXPECT_EQ(EditorSession::ReturnScene(), "MyLevels");

    // A level begun from New level and left unsaved by an earlier run is
    // where New level goes on.
    const std::string begun =
        LevelDraft::FromLayout(ParseLevel(LevelFile("1Joy", 1), "x")).ToText();
    // The empty saved name picks the file kept for a level that has none yet.
    std::ofstream(EditorSession::KeptFile(data, "")) << begun;
    // Forgets the draft held in memory, as a new run of the game would, so the text found below
    // can only have come from the kept file.
    EditorSession::Reset();
    Open();
    Click("NewLevelButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), EditorSession::SceneName);
    EXPECT_EQ(EditorSession::Draft().ToText(), begun);
    EXPECT_EQ(EditorSession::ReturnScene(), "MyLevels");

    // A level gone since the list was read: said, the list read again, the
    // screen stays.
    Open();
    // Removed behind the screen's back: the card in slot 0 is still there to be pressed, but its
    // file is not.
    fs::remove(data / "levels" / "level-1.txt");
    Click("EditButton_0");
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "MyLevels");
    ASSERT_EQ(Screen().Levels().size(), 1u);
    EXPECT_EQ(Screen().Levels()[0].name, "level-2");
}

TEST_F(MyLevelsScreen, DeleteAsksFirstAndOnlyOkDeletes) {
    Put("level-1.txt", LevelFile("1Joy", 1));
    Put("level-2.txt", LevelFile("1Joy", 2));
    Open();
    // The number in a button's name is the slot, counted from 0, so this asks about "level-2".
    Click("DeleteButton_1");
    EXPECT_TRUE(Shown("DeleteDialog"));
    EXPECT_EQ(TextOf("DeleteBody"), "My level 2 will be gone for good.");
    Click("DeleteCancelButton");
    EXPECT_FALSE(Shown("DeleteDialog"));
    EXPECT_TRUE(fs::exists(data / "levels" / "level-2.txt"));

    // The back key closes the dialog, and the screen stays.
    Click("DeleteButton_1");
    // An open dialog takes the back key first; otherwise the same key would leave the screen.
    engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
    Frames(2);
    EXPECT_FALSE(Shown("DeleteDialog"));
    EXPECT_EQ(engine.ActiveSceneName(), "MyLevels");
    EXPECT_TRUE(fs::exists(data / "levels" / "level-2.txt"));

    Click("DeleteButton_1");
    Click("DeleteOkButton");
    EXPECT_FALSE(Shown("DeleteDialog"));
    EXPECT_FALSE(fs::exists(data / "levels" / "level-2.txt"));
    EXPECT_TRUE(fs::exists(data / "levels" / "level-1.txt"));
    // The list is read again after the deletion, so one level is left and the second card has to
    // go.
    ASSERT_EQ(Screen().Levels().size(), 1u);
    EXPECT_FALSE(Active("LevelCard_1"));
}

TEST_F(MyLevelsScreen, SharingHandsTheCodeAndThePictureToTheSharer) {
    Put("level-3.txt", LevelFile("2Relax", 40));
    // The code is worked out from the shipped text and not asked from the screen, so the panel is
    // checked against an independent value.
    const LevelLayout level = ParseLevel(LevelFile("2Relax", 40), "x");
    const std::string code = EncodeLevelCode(level);
    Open();
    Click("ShareButton_0");
    // The panel shows the code at once, without waiting for the sharer's answer; the note below
    // needs the frames.
    EXPECT_TRUE(Shown("ShareDialog"));
    EXPECT_EQ(TextOf("ShareCode"), code);
    // The sharer's own word (the desktop's, in English) is said on the
    // panel instead, and only there.
    ShowNotice(engine, "Link copied to the clipboard");
    Frames(3);
    EXPECT_FALSE(engine.Find(NoticeObjectName));
    // Stops the test here if nothing was shared, as the next line takes the first intent.
    ASSERT_EQ(share.Intents().size(), 1u);
    const clients::ShareIntent& intent = share.Intents()[0].intent;
    EXPECT_EQ(intent.text, code);
    EXPECT_EQ(intent.stream, "file://" + (data / MyLevelsController::SharePicture).string());
    EXPECT_EQ(intent.type, clients::ShareIntent::TypePng);
    // The code brings the very level back.
    const LevelCodeResult read = DecodeLevelCode(intent.text);
    // The level is optional and is dereferenced below, so a code that doesn't decode has to end
    // the test here.
    ASSERT_TRUE(read.level);
    EXPECT_EQ(FormatLevelText(*read.level), FormatLevelText(level));
    EXPECT_EQ(TextOf("ShareNote"), "The code is on the clipboard: send it to a friend.");

    // A sharer that did not open: the code stays on the panel to read out.
    share.opens.Next(false);
    // The panel is closed and the level shared again, because the note is set by the answer to a
    // share. This time the answer scripted above is false.
    Click("ShareCloseButton");
    Click("ShareButton_0");
    Frames(3);
    EXPECT_EQ(TextOf("ShareNote"), "Nothing was shared: read the code out or copy it from here.");
}

TEST_F(MyLevelsScreen, InABrowserTheLevelTravelsAsALinkThatOpensIt) {
    PageShareSheet page;
    // Swaps only the sharer and keeps the fixture's other clients. `page` is declared before this,
    // so it outlives the scope that points to it.
    clients::ScopedClients onThePage{{&gameServices, &ads, &analytics, &page}};
    Put("level-1.txt", LevelFile("1Joy", 30));
    const std::string code = EncodeLevelCode(ParseLevel(LevelFile("1Joy", 30), "x"));
    Open();
    Click("ShareButton_0");
    Frames(3);
    ASSERT_EQ(page.intents.size(), 1u);
    EXPECT_EQ(page.intents[0].text, "https://vemo.example.org/play/?play=" + code);
    // The panel still shows the bare code, which can be read out, while the link goes only into
    // what is shared.
    EXPECT_EQ(TextOf("ShareCode"), code);
    EXPECT_EQ(TextOf("ShareNote"), "Shared: the link opens the level for your friend.");
    // And what was sent plays as typed or pasted into the code field.
    EXPECT_EQ(MyLevelsController::CodeOf(page.intents[0].text), code);
}

TEST_F(MyLevelsScreen, AFriendsCodePlaysAtOnceAndABadOneSaysWhyAndChangesNothing) {
    Put("level-1.txt", LevelFile("1Joy", 1));
    // One good code serves every case: cut by four characters, with a stray one added, as it is,
    // and inside a link with a further parameter behind it. Each refusal is thus due to the one
    // change made.
    const std::string good = EncodeLevelCode(ParseLevel(LevelFile("1Joy", 20), "x"));
    const struct {
        const char* what;
        std::string typed;
        const char* problem;  // "" for a code that plays
    } cases[] = {
        {"nothing", "", "There is no code: paste or type a level code."},
        {"cut", good.substr(0, good.size() - 4), "This code is cut short: copy the whole code."},
        {"stray character", good + "!",
         "This code has a character no level code uses: check it "
         "and type it again."},
        {"a plain code", good, ""},
        {"a link", "https://vemo.example.org/?play=" + good + "&x=1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that played leaves its level behind and the game in "Play". Clearing the one and
        // opening the list again keeps a refused case from seeing the level of the case before.
        SharedLevel::Clear();
        Open();
        Click("EnterCodeButton");
        EXPECT_TRUE(Shown("CodeDialog"));
        Type(c.typed);
        // The bar at the end is the field's cursor, drawn as part of its text, so an empty field
        // reads "|".
        EXPECT_EQ(TextOf("CodeField"), c.typed + "|");
        engine::InputEvent submit;
        submit.type = engine::InputEvent::Type::Key;
        submit.key = {engine::Key::Return};
        engine.HandleEvent(submit);
        Frames(2);
        // An empty problem marks the codes that must play; the others must keep the dialog open
        // and say exactly this text.
        if (*c.problem != '\0') {
            EXPECT_EQ(engine.ActiveSceneName(), "MyLevels");
            EXPECT_TRUE(Shown("CodeDialog"));
            EXPECT_EQ(TextOf("CodeProblem"), c.problem);
            EXPECT_EQ(SharedLevel::Current(), nullptr);
            // The field keeps what was typed, to mend.
            EXPECT_EQ(TextOf("CodeField"), c.typed + "|");
        } else {
            EXPECT_EQ(engine.ActiveSceneName(), "Play");
            ASSERT_NE(SharedLevel::Current(), nullptr);
            // Read back as level text, so the plain code and the link must both give the very
            // level that was encoded.
            EXPECT_EQ(SharedLevel::Text(), FormatLevelText(ParseLevel(LevelFile("1Joy", 20), "x")));
        }
    }
    // A friend's level is played without being kept: the folder still holds just the one level put
    // there at the start.
    EXPECT_EQ(MyLevels::In(data).List().size(), 1u);
}

}  // namespace
}  // namespace vemo
