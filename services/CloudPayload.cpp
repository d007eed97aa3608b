/*
 * Turns the cloud save's text into a CloudProgress and builds that text from the game's values.
 * ParseCloudPayload checks the size, then the number of fields, then the fields themselves, and
 * returns at the first failure with a message and no progress. The helpers test a field's
 * characters before converting it, so the number parsers see only plain digits or plain decimals.
 * BuildCloudPayload writes the fields in the order the reader expects.
 */
#include "services/CloudPayload.h"

#include <cmath>

#include "core/Enums.h"
#include "core/NumberText.h"
#include "core/Util.h"

namespace vemo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    // The loop alone would pass an empty text, so it is refused here.
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// digits [ "." digits ] [ ("e" | "E") [sign] digits ]
bool PlainDecimal(std::string_view text) {
    // One index runs through the text; the digits helper moves it and tells whether it passed at
    // least one digit. So "1.5e+3" is accepted, ".5", "1." and "2e" fail, and the final test
    // refuses trailing text such as "5ms".
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        return i > start;
    };
    if (!digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == text.size();
}

CloudPayloadResult Refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

bool ReadCount(std::string_view field, LevelPack pack, int32_t& out) {
    // Nine digits are at most 999999999, which fits int32_t, so no overflowing number gets to
    // ParseInt32.
    if (!AllDigits(field) || field.size() > 9) {
        return false;
    }
    const std::optional<int32_t> value = ParseInt32(field);
    if (!value || *value > Util::TotalLevelOf(pack)) {
        return false;
    }
    out = *value;
    return true;
}

// "LAST/RUN/BEST": plain digits; the run no longer than the days up to the
// last one, the best no shorter than the run.
bool ReadDaily(std::string_view field, DailyCloud& out) {
    const std::vector<std::string_view> parts = SplitFields(field, '/');
    if (parts.size() != 3) {
        return false;
    }
    int32_t values[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        // Seven digits stay far inside int32_t, which is why the parsed value is dereferenced
        // below without a test.
        if (!AllDigits(parts[i]) || parts[i].size() > 7) {
            return false;
        }
        values[i] = *ParseInt32(parts[i]);
    }
    out = {values[0], values[1], values[2]};
    // Days count from 0, so a streak ending on day 10 can span 11 days: "10/11/11" passes and
    // "10/12/12" is refused. The cap on the best streak is likewise one above the cap on the last
    // day.
    return out.lastDay <= 3'000'000 && out.run <= out.lastDay + 1 && out.best >= out.run &&
           out.best <= 3'000'001;
}

CloudPayloadResult Oversized(size_t size) {
    return Refused("the saved game is " + std::to_string(size) + " bytes, more than the " +
                   std::to_string(CloudPayloadLimit) + " a saved game of progress can be");
}

}  // namespace

CloudPayloadResult ParseCloudPayload(std::string_view text) {
    if (text.size() > CloudPayloadLimit) {
        return Oversized(text.size());
    }
    const std::vector<std::string_view> fields = SplitFields(text, ':');
    const size_t n = fields.size();
    if (n != 2 && n != 5 && n != 6 && n != 7) {
        return Refused("the saved game has " + std::to_string(n) +
                       " fields; it must have 2, 5, 6 or 7 separated by \":\"");
    }
    CloudProgress progress;
    progress.fields = static_cast<int>(n);
    struct CountField {
        size_t index;
        LevelPack pack;
        int32_t* target;
    };
    // The index is the field's place in the text; 1 is left out because the playing time has its
    // own check.
    const CountField counts[] = {
        {0, LevelPack::JOURNEY, &progress.journey}, {2, LevelPack::RELAX, &progress.relax},
        {3, LevelPack::HAPPY, &progress.happy},     {4, LevelPack::DELIGHT, &progress.delight},
        {5, LevelPack::JOY, &progress.joy},
    };
    for (const CountField& count : counts) {
        // A pack that the shorter form lacks keeps its default of 0: with 5 fields, index 5 is
        // skipped.
        if (count.index >= n) {
            continue;
        }
        if (!ReadCount(fields[count.index], count.pack, *count.target)) {
            return Refused("field " + std::to_string(count.index + 1) + " (" +
                           Util::PackName(count.pack) +
                           ") is not a count of cleared levels from 0 to " +
                           std::to_string(Util::TotalLevelOf(count.pack)));
        }
    }
    const std::string_view time = fields[1];
    // PlainDecimal goes first, so that "nan", "inf" or a signed number does not get to
    // ParseDouble.
    const std::optional<double> ms = PlainDecimal(time) ? ParseDouble(time) : std::nullopt;
    if (!ms || !std::isfinite(*ms) || *ms < 0.0 || *ms > PlayedTimeLimitMs) {
        return Refused("field 2 (playing time) is not a number of milliseconds");
    }
    // The limit tested above keeps the rounded value inside int64_t; 1500.5 becomes 1501.
    progress.playedMs = std::llround(*ms);
    if (n == 7) {
        DailyCloud daily;
        if (!ReadDaily(fields[6], daily)) {
            return Refused(
                "field 7 (puzzle of the day) is not last day/streak/best streak in whole numbers");
        }
        progress.daily = daily;
    }
    return {progress, {}};
}

CloudPayloadResult ParseCloudPayload(const std::vector<uint8_t>& bytes) {
    // The view borrows the vector's bytes, which is enough because the result holds numbers and
    // its own strings, not views.
    return ParseCloudPayload(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string BuildCloudPayload(int32_t journey, std::string_view playedTime, int32_t relax,
                              int32_t happy, int32_t delight, int32_t joy,
                              const std::optional<DailyCloud>& daily) {
    std::string text = std::to_string(journey);
    text += ':';
    // The time goes in as given, unchecked. Journey 12, time "60000" and counts 3, 0, 0, 0 give
    // "12:60000:3:0:0:0"; a daily record of 10, 4 and 7 appends ":10/4/7".
    text += playedTime;
    for (const int32_t count : {relax, happy, delight, joy}) {
        text += ':';
        text += std::to_string(count);
    }
    if (daily) {
        text += ':' + std::to_string(daily->lastDay) + '/' + std::to_string(daily->run) + '/' +
                std::to_string(daily->best);
    }
    return text;
}

}  // namespace vemo
