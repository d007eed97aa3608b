// A headless play screen for tests: the engine on a stepped clock with an
// in-memory save store, the board's behaviours registered, and helpers that
// drive it with real pointer events the way a player's finger would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/BlockController.h"
#include "board/BoardHooks.h"
#include "board/LevelText.h"
#include "board/LoaderBehaviour.h"
#include "board/RegisterBoard.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"
#include "services/LevelClears.h"
#ifdef VEMO_PLAY_WITH_SCREENS
#include "screens/ScreenBehaviours.h"
#endif

namespace vemo::playtest {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// A content folder that is the game's own except for one broken level.
inline fs::path ContentWithBrokenLevel(const fs::path& root, const std::string& levelText) {
    const fs::path real = fs::path(VEMO_SOURCE_DIR) / "content";
    fs::remove_all(root);
    fs::create_directories(root / "Levels" / "1Joy");
    for (const auto& entry : fs::directory_iterator(real)) {
        if (entry.path().filename() != "Levels") {
            fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        }
    }
    std::ofstream(root / "Levels" / "1Joy" / "1.txt") << levelText;
    return root;
}

class PlayFixture : public ::testing::Test {
protected:
    static constexpr double Frame = 1.0 / 60.0;

    void SetUp() override {
        VemoData::ResetRuntimeState();
        engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
        // A folder per test: ctest runs them side by side, and two clears
        // writing the same share picture at once would trip over each other.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        output = fs::path(VEMO_TEST_BINARY_DIR) / "play-output" / leaf;
        fs::create_directories(output);
        Build(backend);
    }

    void TearDown() override {
        engine_.reset();
        BoardHooks::SetClearHandler(previousClearHandler);
        clientsScope.reset();
        engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
    }

    void Build(engine::Backend& back) {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>(back, clock);
        RegisterBoardBehaviours(*engine_);
#ifdef VEMO_PLAY_WITH_SCREENS
        RegisterScreenBehaviours(*engine_);
#endif
        engine_->SetDataFolder(output);
    }

    engine::Engine& E() {
        return *engine_;
    }

    // The fake game services and analytics, with the services' handler of a
    // level clear, as the game wires them.
    void InstallServices() {
        clientsScope = std::make_unique<clients::ScopedClients>(
            clients::ClientSet{&services, nullptr, &analytics, nullptr});
        previousClearHandler = BoardHooks::SetClearHandler(LevelClears::Handle);
    }

    // Opens the play screen on a level, as the level grid does.
    void Open(LevelPack pack, int level, const char* scene = "Play") {
        VemoData::CurrentPack = pack;
        // Today's daily bonus was offered already: no dialog over the board.
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::Skin, skin);
        // The social offers were taken up long ago.
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(pack), level);
        ASSERT_TRUE(E().LoadScene(scene));
        Step();
        ASSERT_EQ(E().ActiveSceneName(), scene);
        layout = {};
        try {
            const auto text =
                engine::Resources::LoadText(LevelResourceName(pack, level)).value_or("");
            layout = ParseLevel(text, "level");
        } catch (const std::exception&) {
            // A broken level: the test looks at what the screen does with it.
        }
    }

    // Opens the level and waits until the board has slid in.
    void OpenAndSettle(LevelPack pack, int level) {
        Open(pack, level);
        Wait(1.3);
        ASSERT_TRUE(VemoData::touchEnabled);
    }

    void Step() {
        clock.Advance(Frame);
        E().RunFrame(Frame);
    }
    void Wait(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += Frame) {
            Step();
        }
    }

    void Send(engine::InputEvent::Type type, Vector2 at) {
        engine::InputEvent e;
        e.type = type;
        e.x = at.x;
        e.y = at.y;
        e.pointer = pointerKind;
        E().HandleEvent(e);
        Step();
    }
    // A finger, unless another kind is given; the drags and the release of
    // the press come from the same kind.
    void Press(Vector2 at, engine::PointerKind by = engine::PointerKind::Touch) {
        pointer = at;
        pointerKind = by;
        Send(engine::InputEvent::Type::PointerDown, at);
    }
    void Drag(Vector2 at) {
        pointer = at;
        Send(engine::InputEvent::Type::PointerMove, at);
    }
    void Release() {
        Send(engine::InputEvent::Type::PointerUp, pointer);
    }

    BlockData& Block(int index) {
        return BlockList::instance->blockList[static_cast<size_t>(index)];
    }
    SceneObject Object(engine::ObjectHandle h) {
        return SceneObject(&E(), h);
    }
    BlockController& Controller() {
        return *E().Find("BlockBoard").GetBehaviour<BlockController>();
    }

    static Vector2 Centre(const engine::CanvasRect& r) {
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // Presses the block's first cell and drags it, in several moves, so that
    // its origin cell comes to lie on (row, col); `release` lets go there.
    void DragBlockTo(int index, int row, int col, bool release = true) {
        const BlockData& b = Block(index);
        const SceneObject cell = Object(b.singleBlockList.front().blockObject);
        const Vector2 press = Centre(cell.CanvasBounds());
        const Vector3 blockWorld = E().Find("Block_" + std::to_string(index)).WorldPosition();
        const Vector3 target = CellWorldPosition(E(), row, col);
        const Vector3 lift = Controller().viewDelta;
        const Vector2 move{(target.x - blockWorld.x - lift.x) * 192.0f,
                           -(target.y - blockWorld.y - lift.y) * 192.0f};
        Press(press);
        Drag({press.x + 30, press.y - 30});  // past the drag threshold
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            Drag({press.x + move.x * t, press.y + move.y * t});
        }
        if (release) {
            Release();
        }
    }

    // Outside a carry the grid holds the preset strengths plus every block's
    // Value where it lies.
    void ExpectGridInvariant() {
        VemoData::Grid expected = layout.preset;
        for (const BlockData& b : BlockList::instance->blockList) {
            for (const SingleBlockData& c : b.shadowBlockList) {
                expected[b.PositionRow + c.rowId][b.PositionColumn + c.columnId] += b.Value;
            }
        }
        EXPECT_EQ(VemoData::MapData, expected);
        for (const auto& row : VemoData::MapData) {
            for (int v : row) {
                EXPECT_LE(v, 3);
            }
        }
    }

    float GroupAlpha(const char* name) {
        const engine::UIGroup* g = E().Find(name).GetGroup();
        return g != nullptr ? g->alpha : -1.0f;
    }

    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices scoped{&clock, &store};
    engine::NullBackend backend;
    clients::fakes::FakeGameServicesClient services;
    clients::fakes::FakeAnalyticsClient analytics;
    std::unique_ptr<clients::ScopedClients> clientsScope;
    BoardHooks::ClearHandler previousClearHandler;
    std::unique_ptr<engine::Engine> engine_;
    fs::path output;
    LevelLayout layout;
    Vector2 pointer;
    engine::PointerKind pointerKind = engine::PointerKind::Touch;
    int skin = 1;  // as the first launch stores it
};

}  // namespace vemo::playtest
