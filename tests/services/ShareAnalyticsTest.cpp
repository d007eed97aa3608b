/*
 * Checks sharing and its feedback, and the desktop analytics log. The share behaviour runs against
 * a recording fake sheet to show which intents it builds and which reward it gives; the desktop
 * sheet then gets such intents directly, with lambdas in place of the clipboard, the folder window
 * and the notice. The last two tests cover the on-screen notice's lifetime and the log file's
 * lines and rotation. Files live in temporary folders that belong to the test process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "Deployment.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "services/NativeShare.h"
#include "services/Notice.h"
#include "tests/services/ServicesFixture.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side out of each other's folders. The folder
// is emptied first, so a leftover picture or log cannot change a result.
fs::path TempDir(const std::string& name) {
    const fs::path dir = fs::path(VEMO_TEST_BINARY_DIR) / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// `share` here is the behaviour under test and hides the fixture's fake sheet of the same name;
// the tests reach that one as `ServicesFixture::share`.
class ShareTest : public ServicesFixture {
protected:
    ShareTest() {
        engine.Register<NativeShare>("NativeShare");
        // Set before any share, since the picture's path is built from this folder.
        engine.SetDataFolder(dataDir);
        owner = engine.CreateObject("ShareButtons");
        share = owner.AddBehaviour<NativeShare>();
        // The share updates these two objects by name: the hint count it shows and the menu it
        // closes.
        numHint = engine.CreateObject("NumHint");
        numHint.AddText();
        shareMenu = engine.CreateObject("ShareMenu");
        shareMenu.AddGroup();
    }
    ~ShareTest() override { fs::remove_all(dataDir); }

    // Initialised before the engine and the objects, so the folder exists when the constructor
    // body passes it on.
    fs::path dataDir = TempDir("share");
    engine::NullBackend backend;
    engine::Engine engine{backend, clock};
    engine::SceneObject owner, numHint, shareMenu;
    NativeShare* share = nullptr;
};

TEST_F(ShareTest, TheIntentsAreTheTwoKindsOfShare) {
    ASSERT_NE(share, nullptr);
    share->ShareScreenshotWithText();
    // Set after the picture share, so the final 14 is 9 plus the 5 that ShareText alone adds.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 9);
    share->ShareText();

    ASSERT_EQ(this->ServicesFixture::share.Intents().size(), 2u);
    const auto& picture = this->ServicesFixture::share.Intents()[0];
    EXPECT_EQ(picture.intent.action, "android.intent.action.SEND");
    EXPECT_EQ(picture.intent.text, deployment::StoreUrl);
    // The stream is a file URI made of the data folder and the picture's fixed name.
    EXPECT_EQ(picture.intent.stream, "file://" + dataDir.string() + "/orvane_vemo.png");
    EXPECT_EQ(picture.intent.type, "image/png");
    EXPECT_EQ(picture.chooserTitle, "");
    const auto& link = this->ServicesFixture::share.Intents()[1];
    EXPECT_EQ(link.intent.text, deployment::StoreUrl);
    EXPECT_FALSE(link.intent.stream);
    EXPECT_EQ(link.intent.type, "text/plain");
    // The offer's reward, whatever the player then does with the sheet.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0), 14);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ShareReq, 0), 1);
    EXPECT_EQ(numHint.GetText()->text, "14");
    // Hidden and deaf to input are separate settings; a group with only its alpha at 0 could still
    // take clicks.
    EXPECT_EQ(shareMenu.GetGroup()->alpha, 0);
    EXPECT_FALSE(shareMenu.GetGroup()->input);
}

TEST_F(ShareTest, DesktopSheetCopiesTheLinkShowsThePictureAndSaysSo) {
    std::vector<std::string> copied, notices;
    std::vector<fs::path> shown;
    // Captured by reference, so changing it later makes the same sheet's clipboard fail.
    bool clipboard = true;
    clients::desktop::DesktopShareSheet sheet({
        [&](const std::string& text) {
            // Recorded before the result is returned, so failed copies count in `copied` too.
            copied.push_back(text);
            return clipboard;
        },
        [&](const fs::path& folder) {
            shown.push_back(folder);
            return true;
        },
        [&](const std::string& message) { notices.push_back(message); },
    });
    // Only the path is made here; the file does not exist until it is written below.
    const std::string picture = (dataDir / "orvane_vemo.png").string();

    // No level cleared yet: no picture, the link is still copied.
    sheet.StartChooser(NativeShare::BuildIntent("https://x", picture), "");
    EXPECT_EQ(copied, std::vector<std::string>{"https://x"});
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("no picture yet"), std::string::npos);

    // The sheet needs the file to exist, not to be a real image. The temporary stream closes at
    // the end of this statement, so the file is complete before the share.
    std::ofstream(picture) << "png";
    bool opened = false;
    sheet.StartChooser(NativeShare::BuildIntent("https://x", picture), "",
                       [&](bool o) { opened = o; });
    // The folder is shown, not the picture itself. A single entry also proves that the first
    // share, without a picture, opened nothing.
    EXPECT_EQ(shown, std::vector<fs::path>{dataDir});
    EXPECT_NE(notices.back().find("orvane_vemo.png"), std::string::npos);
    EXPECT_FALSE(opened);  // delivered on the main thread, later
    // Runs the posted callback; until then `opened` must stay false.
    Settle();
    EXPECT_TRUE(opened);

    // No clipboard: the notice shows the link itself.
    clipboard = false;
    sheet.StartChooser(NativeShare::BuildIntent("https://x", std::nullopt), "");
    EXPECT_NE(notices.back().find("the link is https://x"), std::string::npos);

    // A path with spaces and shell characters is only ever an argument.
    clients::ShareIntent odd = NativeShare::BuildIntent("t", "/tmp/a b;rm -rf x/$(y).png");
    // Problem() has nothing to object to in such a path; the share then falls short only because
    // no file is there.
    EXPECT_FALSE(odd.Problem());
    sheet.StartChooser(odd, "");
    EXPECT_NE(notices.back().find("no picture yet"), std::string::npos);
    // An intent a sharer refuses shares nothing.
    clients::ShareIntent wrong;
    wrong.action = "VIEW";
    sheet.StartChooser(wrong, "");
    EXPECT_NE(notices.back().find("Nothing was shared"), std::string::npos);
    // Four shares reached the clipboard: two with the picture's path, one without a stream and the
    // odd path. The refused intent never got that far.
    EXPECT_EQ(copied.size(), 4u);
}

TEST_F(ShareTest, NoticeShowsForAFewSecondsAcrossScenes) {
    ShowNotice(engine, "Link copied to the clipboard");
    // The second notice takes the first one's place, so the player reads the latest message.
    ShowNotice(engine, "again");
    engine.RunFrame(0.0);
    const engine::SceneObject notice = engine.Find(NoticeObjectName);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice.FindChild("NoticeText").GetText()->text, "again");
    // 185 frames of 1/60 s are about 3.08 s, just past the time by which the notice must be gone.
    for (int i = 0; i < 60 * 3 + 5; ++i) {
        engine.RunFrame(1.0 / 60);
    }
    EXPECT_FALSE(engine.Find(NoticeObjectName));
}

TEST(DesktopAnalyticsLog, JsonLinesRotatedAtOneMegabyte) {
    const fs::path dir = TempDir("analytics");
    engine::ManualClock clock(engine::DateTime::FromCivil(2026, 5, 2, 18, 0, 0));
    // The log takes its times from the installed clock; no preference store is needed, hence the
    // null.
    engine::ScopedServices services(&clock, nullptr);
    clients::desktop::DesktopAnalytics analytics(dir);
    analytics.StartSession();
    analytics.LogScreen("RELAX 50~99");
    analytics.LogEvent("Rewarded Video", "JOY", "12", 0);
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        // Each line must be a complete JSON document by itself: parse throws on anything else and
        // fails the test.
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["kind"], "session");
    EXPECT_EQ(lines[1]["time"], "2026-05-02T18:00:00");
    EXPECT_EQ(lines[1]["kind"], "screen");
    EXPECT_EQ(lines[1]["fields"]["name"], "RELAX 50~99");
    EXPECT_EQ(
        lines[2]["fields"],
        (nlohmann::json{
            {"category", "Rewarded Video"}, {"action", "JOY"}, {"label", "12"}, {"value", 0}}));
    // Text that is not UTF-8 is written, replaced, never thrown.
    analytics.LogScreen("bad \xff byte");

    // Growing the file to the limit spares writing a megabyte. The next entry finds it full, moves
    // it to the ".1" name and starts a new file, which is under 200 bytes because it holds that
    // one entry.
    fs::resize_file(dir / "analytics.jsonl", clients::desktop::DesktopAnalytics::RotateAt);
    analytics.LogScreen("after");
    EXPECT_TRUE(fs::exists(dir / "analytics.jsonl.1"));
    EXPECT_LT(fs::file_size(dir / "analytics.jsonl"), 200u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vemo
