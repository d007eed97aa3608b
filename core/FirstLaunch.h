// The values a new player starts with, written once on the very first run.
#pragma once

namespace vemo {

// When "FirstLaunch" is still 0, writes the first-launch value of every key
// that has one ("LaunchDay" is today's day of the year; "LanguageSelect" and
// "AttendDay" stay absent until their own writers run) and returns true.
// Otherwise writes nothing and returns false.
bool WriteFirstLaunchValues();

}  // namespace vemo
