// The ad-inventory file.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "runtime/ads/ad_network_hub.h"

namespace cb::runtime {

namespace {
using nlohmann::json;

// Booleans are a short form: true means ready and false means not ready, while the throwing stock
// can only be written as a text. The match is exact, so "Ready" is refused like a number or null.
// The where argument must arrive already quoted, as it opens the message unchanged.
AdStock parse_stock(const json& v, const std::string& where) {
    if (v.is_boolean()) return v.get<bool>() ? AdStock::ready : AdStock::not_ready;
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (s == "ready") return AdStock::ready;
        if (s == "not-ready" || s == "not_ready") return AdStock::not_ready;
        if (s == "throwing") return AdStock::throwing;
    }
    throw std::invalid_argument(where + " must be true, false, \"ready\", \"not-ready\" or \"throwing\"");
}

// A member's name as the messages quote it: "admob", or "admob.banner" with a kind.
std::string quoted(const std::string& name, const std::string& kind = {}) {
    std::string text = "\"";
    text += name;
    if (!kind.empty()) text.append(".").append(kind);
    text += '"';
    return text;
}

double parse_seconds(const json& v, const std::string& where) {
    // The type test has to come first: asking the library for a double from a text would raise its
    // own exception instead of this message. 0 and 2.5 pass; -1 and "2" are refused.
    if (!v.is_number() || v.get<double>() < 0)
        throw std::invalid_argument(where + " must be a number of seconds, 0 or more");
    return v.get<double>();
}
}  // namespace

// Starts from a default inventory and overwrites only what the text names, so an empty object
// yields the defaults. For example, {"admob": {"banner": false}} changes one stock and nothing
// else. The first bad entry throws, so a caller never receives a half-read inventory.
AdInventory parse_ad_inventory(std::string_view json_text) {
    json doc;
    try {
        doc = json::parse(json_text);
    } catch (const json::exception& e) {  // a syntax error, or a number beyond a double
        // The library's exception is turned into invalid_argument, the type used for the other
        // content errors here, so callers need one handler.
        throw std::invalid_argument(std::string("the ad inventory is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::invalid_argument("the ad inventory must be a JSON object");
    AdInventory inv;
    for (const auto& [name, value] : doc.items()) {
        if (auto network = parse_ad_network(name)) {
            if (!value.is_object()) throw std::invalid_argument("\"" + name + "\" must be an object of ad kinds");
            for (const auto& [kind_name, stock] : value.items()) {
                auto kind = parse_ad_kind(kind_name);
                if (!kind)
                    throw std::invalid_argument(quoted(name) + ": unknown ad kind " + quoted(kind_name) +
                                                " (interstitial, rewarded, banner)");
                inv.set(*network, *kind, parse_stock(stock, quoted(name, kind_name)));
            }
        } else if (name == "reward") {
            if (!value.is_object()) throw std::invalid_argument("\"reward\" must be an object");
            for (const auto& [key, v] : value.items()) {
                // Name and type are tested together, so a known key with the wrong type, such as a
                // text for the amount, ends in the same error as an unknown key.
                if (key == "amount" && v.is_number())
                    inv.reward_amount = v.get<double>();
                else if (key == "currency" && v.is_string())
                    inv.reward_currency = v.get<std::string>();
                else
                    throw std::invalid_argument("\"reward." + key +
                                                "\": expected \"amount\" (a number) or \"currency\" (a text)");
            }
        } else if (name == "load_seconds") {
            inv.load_seconds = parse_seconds(value, "\"load_seconds\"");
        } else if (name == "close_seconds") {
            inv.close_seconds = parse_seconds(value, "\"close_seconds\"");
        } else {
            throw std::invalid_argument(
                "unknown ad inventory entry \"" + name +
                "\" (admob, engine, applovin, ironsource, reward, load_seconds, close_seconds)");
        }
    }
    return inv;
}

// The exception type tells the two failures apart: runtime_error when the file cannot be opened,
// invalid_argument when its content is refused.
AdInventory load_ad_inventory(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the ad inventory " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return parse_ad_inventory(ss.str());
    } catch (const std::invalid_argument& e) {
        // Rethrown with the path in front, because the parser sees only text and cannot say which
        // file it came from.
        throw std::invalid_argument(file.string() + ": " + e.what());
    }
}

}  // namespace cb::runtime
