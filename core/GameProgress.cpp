/*
 * Counts playing time and carries it, with the cleared level, through the store and the progress
 * text. The stretch since VemoData::LoadedSeconds is added to a total in one of two ways.
 * AddStoredPlayingTime updates the stored total and leaves the start of the stretch alone;
 * TotalPlayingTime adds to the record's own time and then calls MarkLoaded, and so do ToString and
 * ToBytes, which go through it. Time text that can't be read throws before anything is written.
 */
#include "core/GameProgress.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/GameError.h"
#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace vemo {

namespace {

// Any version's text starts with this prefix and has its level read; only version 3 has its time
// read too.
constexpr std::string_view kPrefix = "GPv";
constexpr std::string_view kVersion3 = "GPv3";

}  // namespace

engine::TimeSpan MaxPlayingTime() {
    // Whole milliseconds that a tick count holds with room to spare, so that
    // the longest time still goes through its text and back.
    return engine::TimeSpan::FromTicks((INT64_MAX / engine::TimeSpan::TicksPerMillisecond - 1) *
                                       engine::TimeSpan::TicksPerMillisecond);
}

engine::TimeSpan PlayingTimeFromMilliseconds(double ms, std::string_view what) {
    // NaN fails every comparison, so the negated test catches it. Written as ms <= 0.0 it would
    // let NaN through, and so would the check against the maximum below.
    if (!(ms > 0.0)) {
        return {};
    }
    // An infinite value, which ParseDouble can return, is refused here as well.
    if (ms > MaxPlayingTime().TotalMilliseconds()) {
        throw GameError(std::string(what) + " is too large for a playing time");
    }
    return engine::TimeSpan::FromMilliseconds(ms);
}

engine::TimeSpan AddPlayingTimes(engine::TimeSpan total, engine::TimeSpan stretch) {
    const int64_t max = MaxPlayingTime().ticks;
    const int64_t a = std::clamp<int64_t>(total.ticks, 0, max);
    // A clock set back gives a stretch below zero: no time was played.
    const int64_t b = std::clamp<int64_t>(stretch.ticks, 0, max);
    // Compares before adding, so the sum can't overflow. With a maximum of 10, 7 and 5 give 10,
    // because 7 is above 10 - 5.
    return engine::TimeSpan::FromTicks(a > max - b ? max : a + b);
}

engine::TimeSpan PlayingStretch() {
    const double seconds = engine::GetClock().Seconds() - VemoData::LoadedSeconds;
    return engine::TimeSpan::FromSeconds(std::clamp(seconds, 0.0, MaxPlayingStretchHours * 3600.0));
}

// The same stretch is added again by a second call unless MarkLoaded runs in between: 1000 ms
// stored and 500 ms played make 1500.
engine::TimeSpan AddStoredPlayingTime() {
    const std::string stored = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0");
    const std::optional<double> ms = ParseDouble(stored);
    if (!ms) {
        throw GameError("the stored playing time \"" + stored +
                        "\" is not a number: it was left as it is");
    }
    const engine::TimeSpan total = AddPlayingTimes(
        PlayingTimeFromMilliseconds(*ms, "the stored playing time \"" + stored + "\""),
        PlayingStretch());
    // No time played (a quit straight after a save, a clock set back) is no
    // write: the stored text already says it.
    const std::string text = FormatDouble(total.TotalMilliseconds());
    // Reads the key again without the "0" default used above, so that the default can't pass for a
    // stored text.
    if (SecurePlayerPrefs::GetSecurityValue(VemoData::PlayedTime) != text) {
        SecurePlayerPrefs::SetString(VemoData::PlayedTime, text);
    }
    return total;
}

// 12 levels and 90 seconds in total give "GPv3:12:90000".
std::string GameProgress::ToString() {
    return std::string(kVersion3) + ":" + std::to_string(mClearedLevel) + ":" +
           FormatDouble(TotalPlayingTime().TotalMilliseconds());
}

GameProgress GameProgress::FromString(std::string_view text) {
    GameProgress progress;
    const auto fields = SplitFields(text, ':');
    // SplitFields returns at least one field, so fields[0] exists even for an empty text. A text
    // without the prefix gives an empty record, not an error.
    if (!fields[0].starts_with(kPrefix)) {
        return progress;
    }
    if (fields.size() < 2) {
        throw GameError("progress text \"" + std::string(text) + "\" has no level field");
    }
    const auto levels = ParseInt32(fields[1]);
    if (!levels) {
        throw GameError("progress text: level field \"" + std::string(fields[1]) +
                        "\" is not a 32-bit integer");
    }
    progress.mClearedLevel = *levels;
    if (fields[0] == kVersion3) {
        const auto ms = ParseDouble(fields.back());
        if (!ms) {
            throw GameError("progress text: time field \"" + std::string(fields.back()) +
                            "\" is not a number");
        }
        progress.mPlayingTime = PlayingTimeFromMilliseconds(*ms, "progress text time field");
    }
    return progress;
}

// The bytes are the characters of the text with no terminating zero; FromBytes takes the length
// from the vector.
std::vector<uint8_t> GameProgress::ToBytes() {
    const std::string text = ToString();
    return {text.begin(), text.end()};
}

GameProgress GameProgress::FromBytes(const std::vector<uint8_t>& bytes) {
    return FromString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

engine::TimeSpan GameProgress::TotalPlayingTime() {
    // The stretch must be read before MarkLoaded moves its start, or the time just played would be
    // lost. mPlayingTime itself is not changed.
    const engine::TimeSpan total = AddPlayingTimes(mPlayingTime, PlayingStretch());
    VemoData::MarkLoaded(engine::GetClock().Now());
    return total;
}

// Takes the longer time rather than the sum, so merging the same record twice adds nothing.
// mClearedLevel is left as it is.
void GameProgress::MergeWith(const GameProgress& other) {
    if (other.mPlayingTime > mPlayingTime) {
        mPlayingTime = other.mPlayingTime;
    }
}

// Keys that are absent count as no levels and no time.
GameProgress GameProgress::LoadFromDisk() {
    GameProgress progress;
    progress.mClearedLevel = SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0);
    const std::string played = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0");
    const auto ms = ParseDouble(played);
    if (!ms) {
        throw GameError("stored PlayedTime \"" + played + "\" is not a number");
    }
    progress.mPlayingTime = PlayingTimeFromMilliseconds(*ms, "stored PlayedTime");
    engine::Log("Vemo: LoadFromDisk PlayingTime = " + progress.mPlayingTime.ToString());
    return progress;
}

// The playing time is only logged here; AddStoredPlayingTime is what writes it to the store.
void GameProgress::SaveToDisk() const {
    engine::Log("Vemo: " + std::to_string(mClearedLevel) + " " + mPlayingTime.ToString());
    if (SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0) < mClearedLevel) {
        SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, mClearedLevel);
    }
}

}  // namespace vemo
