#include "core/GameProgress.h"

#include <vector>

#include "CoreFixture.h"
#include "core/GameError.h"
#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Log.h"

namespace vemo {
namespace {

using engine::TimeSpan;

class GameProgressTest : public CoreFixture {
protected:
    GameProgressTest() {
        previousSink = engine::SetLogSink([this](std::string_view l) { logged.emplace_back(l); });
    }
    ~GameProgressTest() override { engine::SetLogSink(previousSink); }

    std::vector<std::string> logged;
    engine::LogSink previousSink;
};

TEST_F(GameProgressTest, ParsesEveryFormOfTheText) {
    const struct {
        const char* text;
        int levels;
        int64_t ms;
    } cases[] = {
        {"", 0, 0},
        {"save", 0, 0},
        {"GPX3:1:2", 0, 0},
        {"GPv2:15", 15, 0},
        {"GPv2:15:99999", 15, 0},
        {"GPv3:15:-20", 15, 0},
        {"GPv3:15:1500", 15, 1500},
        {"GPv3:15:1500.4", 15, 1500},
        {"GPv3:15:1500.5", 15, 1501},
        {"GPv3:7:ignored:250", 7, 250},  // the time is the last field
        {"GPv3: 8 :1E+3", 8, 1000},
        {"GPv3:3:NaN", 3, 0},
    };
    for (const auto& c : cases) {
        const GameProgress p = GameProgress::FromString(c.text);
        EXPECT_EQ(p.mClearedLevel, c.levels) << c.text;
        EXPECT_EQ(p.mPlayingTime.ticks, c.ms * TimeSpan::TicksPerMillisecond) << c.text;
    }
}

TEST_F(GameProgressTest, MalformedVersionedTextIsAnError) {
    for (const char* text : {"GPv3", "GPv2", "GPv3::100", "GPv3:x:100", "GPv3:99999999999:1",
                             "GPv3:5:soon", "GPv3:5:", "GPv3:5:1e300"}) {
        EXPECT_THROW(GameProgress::FromString(text), GameError) << text;
    }
}

TEST_F(GameProgressTest, ToStringCountsTheRunningStretchAndMovesLoadedTime) {
    VemoData::MarkLoaded(clock.Now());
    GameProgress p;
    p.mClearedLevel = 12;
    p.mPlayingTime = TimeSpan::FromMilliseconds(1000);
    clock.Advance(2.5);
    EXPECT_EQ(p.ToString(), "GPv3:12:3500");
    EXPECT_EQ(VemoData::LoadedTime, clock.Now());
    // A second read right after sees only the stored time.
    EXPECT_EQ(p.TotalPlayingTime(), p.mPlayingTime);
    EXPECT_EQ(p.mPlayingTime, TimeSpan::FromMilliseconds(1000));

    const auto bytes = p.ToBytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "GPv3:12:1000");
    const GameProgress back = GameProgress::FromBytes(bytes);
    EXPECT_EQ(back.mClearedLevel, 12);
    EXPECT_EQ(back.mPlayingTime, TimeSpan::FromMilliseconds(1000));
}

TEST_F(GameProgressTest, MergeTakesOnlyALongerTime) {
    GameProgress a = GameProgress::FromString("GPv3:5:1000");
    a.MergeWith(GameProgress::FromString("GPv3:50:1000"));
    EXPECT_EQ(a.mClearedLevel, 5);
    EXPECT_EQ(a.mPlayingTime, TimeSpan::FromMilliseconds(1000));
    a.MergeWith(GameProgress::FromString("GPv3:1:2000"));
    EXPECT_EQ(a.mClearedLevel, 5);
    EXPECT_EQ(a.mPlayingTime, TimeSpan::FromMilliseconds(2000));
}

TEST_F(GameProgressTest, LoadAndSaveThroughTheStore) {
    SecurePlayerPrefs::SetInt("ClearedLevel", 12);
    SecurePlayerPrefs::SetString("PlayedTime", "90061001.5");
    GameProgress p = GameProgress::LoadFromDisk();
    EXPECT_EQ(p.mClearedLevel, 12);
    EXPECT_EQ(p.mPlayingTime, TimeSpan::FromMilliseconds(90061002));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Vemo: LoadFromDisk PlayingTime = 1.01:01:01.0020000");

    p.mClearedLevel = 10;
    p.SaveToDisk();
    EXPECT_EQ(SecurePlayerPrefs::GetInt("ClearedLevel", 0), 12);
    EXPECT_EQ(logged.back(), "Vemo: 10 1.01:01:01.0020000");
    p.mClearedLevel = 14;
    p.SaveToDisk();
    EXPECT_EQ(SecurePlayerPrefs::GetInt("ClearedLevel", 0), 14);
    EXPECT_EQ(SecurePlayerPrefs::GetString("PlayedTime", ""), "90061001.5");  // never written
}

TEST_F(GameProgressTest, LoadFromAFreshOrBrokenStore) {
    const GameProgress fresh = GameProgress::LoadFromDisk();
    EXPECT_EQ(fresh.mClearedLevel, 0);
    EXPECT_EQ(fresh.mPlayingTime, TimeSpan{});
    EXPECT_EQ(logged.back(), "Vemo: LoadFromDisk PlayingTime = 00:00:00");
    SecurePlayerPrefs::SetString("PlayedTime", "-5");
    EXPECT_EQ(GameProgress::LoadFromDisk().mPlayingTime, TimeSpan{});
    SecurePlayerPrefs::SetString("PlayedTime", "lots");
    EXPECT_THROW(GameProgress::LoadFromDisk(), GameError);
}

TEST_F(GameProgressTest, PlayingTimesNearTheLimitStopThereInsteadOfOverflowing) {
    const TimeSpan max = MaxPlayingTime();
    // Accepted when read, then two seconds of play on top.
    SecurePlayerPrefs::SetString("PlayedTime", "922337203685000");
    GameProgress p = GameProgress::LoadFromDisk();
    VemoData::MarkLoaded(clock.Now());
    clock.Advance(2.0);
    EXPECT_EQ(p.TotalPlayingTime(), max);
    // The longest time still goes through its text and back.
    p.mPlayingTime = max;
    EXPECT_EQ(GameProgress::FromString(p.ToString()).mPlayingTime, max);
    clock.Advance(2.0);
    EXPECT_EQ(AddStoredPlayingTime(), max);
    EXPECT_EQ(GameProgress::LoadFromDisk().mPlayingTime, max);
    // Beyond the limit a stored time is refused, and nothing is stored.
    for (const char* text : {"922337203685478", "1e300", "Infinity"}) {
        SecurePlayerPrefs::SetString("PlayedTime", text);
        EXPECT_THROW(GameProgress::LoadFromDisk(), GameError) << text;
        EXPECT_THROW(AddStoredPlayingTime(), GameError) << text;
        EXPECT_EQ(SecurePlayerPrefs::GetString("PlayedTime", ""), text);
    }
    EXPECT_EQ(AddPlayingTimes(TimeSpan{INT64_MAX}, TimeSpan{INT64_MAX}), max);
    EXPECT_EQ(AddPlayingTimes(TimeSpan{INT64_MIN}, TimeSpan{INT64_MIN}), TimeSpan{});
}

// The focus loss on the way out adds the stretch played: with none played
// since the last write (a quit straight after it) the entry is left as it
// is, with some played it is written (each write encrypts afresh, so the
// entry's text tells the two apart).
TEST_F(GameProgressTest, NoTimePlayedIsNoWrite) {
    SecurePlayerPrefs::SetString("PlayedTime", "5000");
    const std::string name = SecurePlayerPrefs::EntryName("PlayedTime");
    const std::string before = store.GetString(name);
    VemoData::MarkLoaded(clock.Now());
    EXPECT_EQ(AddStoredPlayingTime(), TimeSpan::FromMilliseconds(5000));
    EXPECT_EQ(store.GetString(name), before);
    clock.Advance(0.25);
    EXPECT_EQ(AddStoredPlayingTime(), TimeSpan::FromMilliseconds(5250));
    EXPECT_NE(store.GetString(name), before);
    EXPECT_EQ(SecurePlayerPrefs::GetString("PlayedTime", ""), "5250");
}

// A stretch of play is what the monotonic clock measured since it began, at
// most a day: the device's clock set forward a year or back an hour during
// play (a player gaming the cloud's longest-time rule, or a clock fixed by
// the network) adds only the time really played.
TEST_F(GameProgressTest, AStretchIsMeasuredByTheMonotonicClockAndCapped) {
    const struct {
        const char* name;
        TimeSpan clockMoved;  // the device clock set forward (or back) during play
        double played;        // monotonic seconds played
        double counted;       // seconds added to "PlayedTime"
    } cases[] = {
        {"clock untouched", {}, 90, 90},
        {"clock set a year forward", TimeSpan::FromSeconds(365.0 * 86400), 0.95, 0.95},
        {"clock set an hour back", TimeSpan::FromSeconds(-3600), 120, 120},
        {"clock set back before the stretch began", TimeSpan::FromSeconds(-86400 * 3), 5, 5},
        {"a game left open for two days", {}, 2 * 86400, MaxPlayingStretchHours * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SecurePlayerPrefs::SetString("PlayedTime", "1000");
        VemoData::MarkLoaded(clock.Now());
        clock.Advance(c.played);
        clock.SetNow(clock.Now() + c.clockMoved);
        EXPECT_EQ(PlayingStretch(), TimeSpan::FromSeconds(c.counted));
        EXPECT_EQ(AddStoredPlayingTime(), TimeSpan::FromMilliseconds(1000 + c.counted * 1000));
        GameProgress p;
        EXPECT_EQ(p.TotalPlayingTime(), TimeSpan::FromSeconds(c.counted));
        // Reading the total starts a new stretch.
        EXPECT_EQ(PlayingStretch(), TimeSpan{});
        EXPECT_EQ(VemoData::LoadedTime, clock.Now());
    }
}

TEST(TimeSpanText, Format) {
    const struct {
        int64_t ticks;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {TimeSpan::TicksPerSecond * 59, "00:00:59"},
        {TimeSpan::TicksPerHour * 25 + TimeSpan::TicksPerMinute * 3, "1.01:03:00"},
        {15'000'000, "00:00:01.5000000"},
        {1, "00:00:00.0000001"},
        {-15'000'000, "-00:00:01.5000000"},
        {-(TimeSpan::TicksPerDay * 3), "-3.00:00:00"},
        {INT64_MIN, "-10675199.02:48:05.4775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeSpan{c.ticks}.ToString(), c.text) << c.ticks;
    }
}

}  // namespace
}  // namespace vemo
