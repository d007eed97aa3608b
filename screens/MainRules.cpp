/*
 * Works out the main menu's decisions from the values passed in, without reading preferences, the
 * clock or the scene. The fixed pack table is the only data it holds, so the same arguments give
 * the same answer. The caller stores what comes back, such as the next rating state or the
 * spinner's new angle and target.
 */
#include "screens/MainRules.h"

#include <algorithm>
#include <cmath>

#include "core/VemoData.h"

namespace vemo::MainRules {

const std::array<PackInfo, 5>& Packs() {
    // The position in this table is the pack number PackAt takes, and MainController pairs its
    // texts and badges by it, so the order matters. JOURNEY's progress key is ClearedLevel, which
    // the unlock rule is also fed from.
    static const std::array<PackInfo, 5> packs{{
        {LevelPack::JOY, VemoData::TotalJoyLevel, VemoData::NumJoyLevel, VemoData::ClearedJoyLevel,
         "Joy Pack"},
        {LevelPack::RELAX, VemoData::TotalRelaxLevel, VemoData::NumRelaxLevel,
         VemoData::ClearedRelaxLevel, "Relax Pack"},
        {LevelPack::HAPPY, VemoData::TotalHappyLevel, VemoData::NumHappyLevel,
         VemoData::ClearedHappyLevel, "Happy Pack"},
        {LevelPack::DELIGHT, VemoData::TotalDelightLevel, VemoData::NumDelightLevel,
         VemoData::ClearedDelightLevel, "Delight Pack"},
        {LevelPack::JOURNEY, VemoData::TotalJourneyLevel, VemoData::NumJourneyLevel,
         VemoData::ClearedLevel, "Journey Pack"},
    }};
    return packs;
}

const PackInfo* PackAt(int index) {
    if (index < 0 || index >= static_cast<int>(Packs().size())) {
        return nullptr;
    }
    return &Packs()[static_cast<size_t>(index)];
}

float SwayReach(const engine::CanvasRect& a, const engine::CanvasRect& b, float wanted,
                float margin, float canvasWidth) {
    float reach = wanted;
    for (const engine::CanvasRect& r : {a, b}) {
        reach = std::min({reach, r.x - margin, canvasWidth - margin - (r.x + r.width)});
    }
    // Pieces on separate rows cannot meet, so only the canvas edges limit them; touching edges do
    // not count as shared.
    const bool shareRows = a.y < b.y + b.height && b.y < a.y + a.height;
    if (shareRows) {
        const engine::CanvasRect& left = a.x <= b.x ? a : b;
        const engine::CanvasRect& right = a.x <= b.x ? b : a;
        // Both pieces may move inwards, so each gets half the gap. With spans 200 to 500 and 600
        // to 900 and margin 16, that is (100 - 16) / 2 = 42.
        reach = std::min(reach, (right.x - (left.x + left.width) - margin) / 2);
    }
    // Too little room gives 0, hence no sway, rather than a negative reach.
    return std::max(0.0f, reach);
}

bool JourneyUnlocked(int clearedJourney, int attendDays) {
    return clearedJourney > 0 || attendDays >= AttendanceDaysToUnlock;
}

bool RateDialogOpens(int reviewReq, int totalCleared) {
    switch (reviewReq) {
        case 0:
            return totalCleared > 9;
        case 2:
            return totalCleared >= 20;
        case 3:
            return totalCleared >= 30;
        default:
            return false;
    }
}

int RateLaterState(int reviewReq) {
    switch (reviewReq) {
        case 0:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
    }
}

std::string ProgressText(int cleared, int size) {
    return std::to_string(cleared) + "  /  " + std::to_string(size);
}

bool AnnounceNewLevels(int storedCount, int size) {
    return storedCount != size;
}

std::vector<int> EarnedAchievements(int totalCleared) {
    std::vector<int> earned;
    // 99 gives an empty list, 250 gives 100 and 200, and from 500 on the list stays at five.
    for (int threshold = 100; threshold <= 500 && totalCleared >= threshold; threshold += 100) {
        earned.push_back(threshold);
    }
    return earned;
}

namespace {

// The signed difference from `from` to `to` the short way round, -180..180.
float DeltaAngle(float from, float to) {
    // From 350 to 10, fmod gives -340, which becomes 20. From 10 to 350 it gives 340, which
    // becomes -20.
    float d = std::fmod(to - from, 360.0f);
    if (d < 0) {
        d += 360;
    }
    return d > 180 ? d - 360 : d;
}

}  // namespace

Spinner SpinnerStep(Spinner s, float dt) {
    float angle = std::fmod(s.angle, 360.0f);
    if (angle < 0) {
        angle += 360;
    }
    if (static_cast<int>(angle) % 360 == 0) {
        s.target = 180;
    } else if (angle == 180) {
        s.target = 360;
    }
    const float step = 100 * std::max(0.0f, dt);
    const float delta = DeltaAngle(angle, s.target);
    // Landing exactly on the target matters, because the test for 180 above is an equality.
    float next = std::abs(delta) <= step ? s.target : angle + (delta > 0 ? step : -step);
    next = std::fmod(next, 360.0f);
    if (next < 0) {
        next += 360;
    }
    s.angle = next;
    return s;
}

int DateNumber(engine::DateTime date) {
    // Month 3, day 5 adds 305 to the year's part, so later days always give larger numbers.
    return date.Year() * 10000 + date.Month() * 100 + date.Day();
}

bool AttendanceOpens(int totalCleared, int clearedJourney, int attendDays, int attendDay,
                     int attendDate, engine::DateTime today) {
    if (totalCleared < AttendanceFromCleared || clearedJourney != 0 ||
        attendDays == AttendanceDaysToUnlock) {
        return false;
    }
    // With a stored date, only a later day counts, so a clock set back earns no stamp. Without
    // one, the day of the year just has to differ.
    return attendDate > 0 ? DateNumber(today) > attendDate : attendDay != today.DayOfYear();
}

}  // namespace vemo::MainRules
