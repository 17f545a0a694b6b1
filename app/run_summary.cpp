/*
 * Turns a run's mission results into one readable line. `on_event` reads the panel texts out of
 * the world when a clear or fail event arrives and stores a finished phrase, and `line` later
 * joins the phrases in order of arrival. The world passed to `on_event` must therefore still show
 * the result at that moment.
 */
#include "app/run_summary.h"

#include <cctype>
#include <cstdlib>

#include "platform/ui.h"
#include "scenes/builders.h"

namespace citybus::app {

namespace {

// "01:05" as "1:05"; anything else as it stands.
std::string clock_for_people(const std::string& shown) {
    const auto colon = shown.find(':');
    if (colon == std::string::npos || colon == 0) return shown;
    const std::string minutes = shown.substr(0, colon);
    if (minutes.find_first_not_of("0123456789") != std::string::npos) return shown;
    // atoi drops the leading zero: "00:59" gives minutes 0, then ":59" is appended, colon
    // included.
    return std::to_string(std::atoi(minutes.c_str())) + shown.substr(colon);
}

}  // namespace

std::string shown_text(const cb::World& w, std::string_view name) {
    for (cb::Object* o : w.objects())
        if (o->name() == name)
            if (const auto* t = o->get<cb::Text>()) return t->text;
    return {};
}

std::string with_thousands(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Works from the right so that an inserted comma does not shift the places still to come: for
    // 1234567, i is 4 and then 1, giving 1,234,567.
    for (auto i = static_cast<long long>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

void RunSummary::on_event(const cb::World& w, std::string_view name) {
    const bool level = w.scene_name() == citybus::scenes::kLevelSeries;
    if (name == "MissionClear") {
        std::string s = std::string(level ? "Level" : "Mission") + " complete in " +
                        clock_for_people(shown_text(w, "Timetxt_WinPanel"));
        const std::string stars = shown_text(w, "LevelStarsText");
        // Skips the drawn stars, so "** - 2 STARS" leaves "2 STARS"; a text without anything else
        // adds no star count.
        if (const auto count = stars.find_first_not_of("*- "); level && count != std::string::npos) {
            std::string told = stars.substr(count);  // "2 STARS"
            for (char& c : told) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            s += ", " + told;
        }
        const std::string paid = shown_text(w, "TotalCoins_winpanel");
        char* end = nullptr;
        const long long coins = std::strtoll(paid.c_str(), &end, 10);
        // Commas are added only when strtoll used up the entire text; otherwise the panel's text
        // is quoted unchanged.
        s += ", paid " + (end && *end == '\0' && !paid.empty() ? with_thousands(coins) : paid) + " coins";
        outcomes_.push_back(std::move(s));
    } else if (name == "MissionFailed") {
        outcomes_.push_back(std::string(level ? "Level" : "Mission") + " failed: " + shown_text(w, "failText"));
    }
}

std::string RunSummary::line(const cb::World& w) const {
    if (outcomes_.empty()) return "No mission ended; the run stopped in \"" + w.scene_name() + "\"";
    std::string s;
    for (const std::string& o : outcomes_) s += (s.empty() ? "" : "; ") + o;
    return s;
}

}  // namespace citybus::app
