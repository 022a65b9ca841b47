#pragma once
// Where the "requires a player" messages send the user: the text value
// "PlayerDownload" under the machine's saver key, so that an installation can
// point to a page of its own; the built-in address when the value is missing
// or empty.
#include <string>

inline constexpr const char* kPlayerDownloadValue = "PlayerDownload";
inline constexpr const char* kDefaultPlayerDownload = "https://swfsaver.example.org/player";

std::string PlayerDownloadAddress();
