#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace swfplay {

struct PlayOptions {
    std::string movie;
    bool headless = false;
    int frames = 1;
    std::optional<std::pair<int, int>> size;
    std::string png;
    std::vector<std::pair<std::string, std::string>> variables;
    std::string date;  // as given; read by movies once scripts run
    bool lowQuality = false;  // draw without anti-aliasing
    std::string wav;  // headless: write the mixed sound of the frames run here
};

// Parses "WxH" (both 1..16384); nullopt when malformed.
std::optional<std::pair<int, int>> parseSize(const std::string& text);
// Splits "NAME=VALUE" at the first '='; nullopt without one or with an empty name.
std::optional<std::pair<std::string, std::string>> parseVariable(const std::string& text);
// Checks "YYYY-MM-DDTHH:MM:SS+HH:MM" (or -HH:MM).
bool isValidDate(const std::string& text);

}  // namespace swfplay
