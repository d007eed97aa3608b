// The values a new player starts with, written on the very first run.
#pragma once

namespace vemo {

// Start-up's look at the save store. First, the game's keys whose entries
// fail their checks are reported to the store as damage. Then, when
// "FirstLaunch" is not set, every key that has a first-launch value and
// holds no readable value gets it ("LaunchDay" is today's day of the year;
// "LanguageSelect" and "AttendDay" stay absent until their own writers run),
// all in one batch with "FirstLaunch" last; values already there are kept.
// Returns true for a new player: "FirstLaunch" was not set and no key held
// anything but its first-launch value. A store that holds progress but lost
// its "FirstLaunch" entry is no first launch: it keeps that progress, is
// logged, and gives false, as does every later run.
bool WriteFirstLaunchValues();

}  // namespace vemo
