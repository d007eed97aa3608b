# Per-build deployment settings. Every value here can be overridden on the
# cmake command line (-DVEMO_PREFS_KEY_PASSPHRASE=...), which is how a release
# build injects its own secrets. These values are compiled into the game and
# are never printed, logged or written to the save store in the clear.

# Encrypted preference store: two 32-character pass phrases (lower-case ASCII
# letters and digits) and an 8-byte derivation salt written as 16 hex digits.
set(VEMO_PREFS_KEY_PASSPHRASE "iwofklmv5ipwzk07ktav3r9a2r39mgu2" CACHE STRING "Pass phrase for preference entry names")
set(VEMO_PREFS_CIPHER_PASSPHRASE "ri3n1wflo2h2b4c9stmal1ztyc7qai7d" CACHE STRING "Pass phrase for preference values")
set(VEMO_PREFS_SALT_HEX "eb0b6610924217f2" CACHE STRING "8-byte derivation salt, hex")
# Refused here, without being shown: a salt of another form would only fail
# when the game first opens its store, at a player's first launch.
foreach(setting VEMO_PREFS_KEY_PASSPHRASE VEMO_PREFS_CIPHER_PASSPHRASE)
  string(LENGTH "${${setting}}" vemo_length)
  if(NOT vemo_length EQUAL 32 OR NOT "${${setting}}" MATCHES "^[a-z0-9]+$")
    message(FATAL_ERROR "${setting} must be 32 lower-case ASCII letters and digits")
  endif()
endforeach()
string(LENGTH "${VEMO_PREFS_SALT_HEX}" vemo_length)
if(NOT vemo_length EQUAL 16 OR NOT VEMO_PREFS_SALT_HEX MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "VEMO_PREFS_SALT_HEX must be 16 hexadecimal digits")
endif()
if(VEMO_PREFS_KEY_PASSPHRASE STREQUAL VEMO_PREFS_CIPHER_PASSPHRASE)
  message(FATAL_ERROR "VEMO_PREFS_KEY_PASSPHRASE and VEMO_PREFS_CIPHER_PASSPHRASE must differ")
endif()

# Advertising units.
set(VEMO_AD_BANNER_ID "vemo-house-banner" CACHE STRING "Banner ad unit")
set(VEMO_AD_REWARD_ID "vemo-house-reward" CACHE STRING "Rewarded video ad unit")
set(VEMO_AD_EXIT_DIALOG_ID "vemo-house-exit" CACHE STRING "Exit dialog ad unit")

# Game services and web addresses.
set(VEMO_GAME_SERVICES_APP_ID "vemo-local" CACHE STRING "Game services application id")
set(VEMO_APP_ID "org.example.vemo.Vemo" CACHE STRING "The desktop application id (reverse DNS of the game's site): names the .desktop entry, the icons and the AppStream metainfo")
set(VEMO_HOMEPAGE_URL "https://vemo.example.org/" CACHE STRING "The game's home page, named in the AppStream metainfo")
set(VEMO_STORE_URL "https://vemo.example.org/store" CACHE STRING "The game's store page")
set(VEMO_DEVELOPER_URL "https://vemo.example.org/developer" CACHE STRING "The maker's developer page")
set(VEMO_SOCIAL_URL "https://vemo.example.org/social" CACHE STRING "The maker's social page")

# Leaderboard and achievement identifiers of the game services.
set(VEMO_LEADERBOARD_CLEARED_LEVEL "leaderboard_cleared_level" CACHE STRING "Leaderboard of cleared levels")
set(VEMO_ACHIEVEMENT_CLEAR_100 "achievement_clear_100_levels" CACHE STRING "Achievement: 100 levels cleared")
set(VEMO_ACHIEVEMENT_CLEAR_200 "achievement_clear_200_levels" CACHE STRING "Achievement: 200 levels cleared")
set(VEMO_ACHIEVEMENT_CLEAR_300 "achievement_clear_300_levels" CACHE STRING "Achievement: 300 levels cleared")
set(VEMO_ACHIEVEMENT_CLEAR_400 "achievement_clear_400_levels" CACHE STRING "Achievement: 400 levels cleared")
set(VEMO_ACHIEVEMENT_CLEAR_500 "achievement_clear_500_levels" CACHE STRING "Achievement: 500 levels cleared")

# The game's own ads (house banners and the rewarded clip). OFF: no ads at
# all; the hint offer then never offers a video.
option(VEMO_HOUSE_ADS "Show the game's house ads" ON)
if(VEMO_HOUSE_ADS)
  set(VEMO_HOUSE_ADS_VALUE true)
else()
  set(VEMO_HOUSE_ADS_VALUE false)
endif()
