/*
 * Turns a body of JSON Lines into a Batch, or into an error for the first thing found wrong.
 * parse_batch cuts the body into lines and passes each to check_line, which checks the fields and
 * adds one event to the Batch under construction. The Batch and the set of sequence numbers are
 * shared by all lines of a body, which is how a line is compared with those before it. The checks
 * return their reason as text, empty when all is well, and parse_batch adds the line number.
 */
#include "collector/batch.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace citybus::collector {

using nlohmann::json;

namespace {

// Names as the game gives them to its analytics: letters, digits and underscores.
bool is_name(std::string_view s, std::size_t max_bytes) {
    // The limit counts bytes, and an empty name fails here because the loop below would accept it.
    if (s.empty() || s.size() > max_bytes) return false;
    for (const char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The parameter's value as the game types it (integer, number, true/false, text), or a
// reason it is none of them. A number that is not a number (NaN) travels as null.
std::string check_value(const json& v, const BatchLimits& limits) {
    if (v.is_number_integer() || v.is_boolean() || v.is_null()) return {};
    if (v.is_number_float()) return std::isfinite(v.get<double>()) ? "" : "is not a finite number";
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s.size() > limits.max_text_bytes)
            return "is longer than " + std::to_string(limits.max_text_bytes) + " bytes";
        // PostgreSQL's jsonb holds no NUL character.
        if (s.find('\0') != std::string::npos) return "holds a NUL character";
        return {};
    }
    return "is neither an integer, a number, a boolean nor a text";
}

// Returns an empty string once the event is stored. A failure can leave the install id set and the
// number in seqs, so the caller must drop both objects after one.
std::string check_line(const json& line, Batch& batch, std::set<std::int64_t>& seqs, const BatchLimits& limits) {
    if (!line.is_object()) return "is not a JSON object";
    for (const auto& [key, value] : line.items()) {
        (void)value;
        if (key != "install" && key != "seq" && key != "time" && key != "name" && key != "params" && key != "dropped")
            return "has a field the events do not have";
    }
    const auto install = line.find("install");
    if (install == line.end() || !install->is_string() || !is_install_id(install->get_ref<const std::string&>()))
        return "\"install\" is not an install id";
    // An accepted id has 36 characters, so an empty one here means this is the first line.
    if (batch.install.empty())
        batch.install = install->get<std::string>();
    else if (batch.install != install->get_ref<const std::string&>())
        return "\"install\" differs from the batch's first line";

    BatchEvent event;
    const auto seq = line.find("seq");
    // The parser holds non-negative integers as unsigned. 9223372036854775808 would turn negative
    // in the conversion below, so it is refused first.
    if (seq == line.end() || !seq->is_number_integer() ||
        (seq->is_number_unsigned() && seq->get<std::uint64_t>() > INT64_MAX))
        return "\"seq\" is not an integer";
    event.seq = seq->get<std::int64_t>();
    if (event.seq <= 0) return "\"seq\" is not positive";
    // Only repeats are refused: 12, 15, 13 passes, while 12, 15, 12 fails on its third line.
    if (!seqs.insert(event.seq).second) return "\"seq\" repeats an earlier line's";

    const auto time = line.find("time");
    if (time == line.end() || !time->is_number() || !std::isfinite(time->get<double>()))
        return "\"time\" is not a number";
    event.time = time->get<double>();

    const auto name = line.find("name");
    if (name == line.end() || !name->is_string() ||
        !is_name(name->get_ref<const std::string&>(), limits.max_name_bytes))
        return "\"name\" is not an event name";
    event.name = name->get<std::string>();

    // A line without parameters is stored as {}.
    json params = json::object();
    if (const auto p = line.find("params"); p != line.end()) {
        if (!p->is_object()) return "\"params\" is not an object";
        if (p->size() > limits.max_params) return "has more than " + std::to_string(limits.max_params) + " parameters";
        for (const auto& [key, value] : p->items()) {
            if (!is_name(key, limits.max_name_bytes)) return "a parameter's name is not a name";
            if (auto why = check_value(value, limits); !why.empty()) return "a parameter " + why;
        }
        params = *p;
    }
    // dump throws on invalid UTF-8, which the parse in parse_batch has already refused.
    event.params_json = params.dump();

    if (const auto dropped = line.find("dropped"); dropped != line.end()) {
        if (!dropped->is_number_integer() || dropped->get<std::int64_t>() < 0 ||
            (dropped->is_number_unsigned() && dropped->get<std::uint64_t>() > INT64_MAX))
            return "\"dropped\" is not a count";
        // The largest count wins, not the sum: lines with 3, 5 and 4 give 5.
        batch.dropped = std::max(batch.dropped, dropped->get<std::int64_t>());
    }
    batch.events.push_back(std::move(event));
    return {};
}

}  // namespace

bool is_install_id(std::string_view text) {
    const std::string_view s = text;
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at these indexes and make 36
        // characters in all.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::variant<Batch, BatchError> parse_batch(std::string_view body, const BatchLimits& limits) {
    if (body.size() > limits.max_bytes)
        return BatchError{0, "the batch is larger than " + std::to_string(limits.max_bytes) + " bytes"};
    Batch batch;
    std::set<std::int64_t> seqs;
    std::size_t number = 0;
    while (!body.empty()) {
        const auto end = body.find('\n');
        std::string_view text = body.substr(0, end);
        // Without a final newline, end is npos and end + 1 would wrap to 0, so the loop would
        // never finish.
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        ++number;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // One newline after the last event is fine, since nothing remains after it, but a second
        // one makes an empty line and fails.
        if (text.empty()) return BatchError{number, "is empty"};
        if (batch.events.size() == limits.max_events)
            return BatchError{number, "is past the " + std::to_string(limits.max_events) + " events a batch may hold"};
        // Invalid UTF-8 fails the parse too.
        json line = json::parse(text, nullptr, false);
        // The false passed to parse turns exceptions off, so bad input arrives as a discarded
        // value.
        if (line.is_discarded()) return BatchError{number, "is not JSON"};
        if (auto why = check_line(line, batch, seqs, limits); !why.empty()) return BatchError{number, why};
    }
    if (batch.events.empty()) return BatchError{0, "the batch holds no event"};
    return batch;
}

}  // namespace citybus::collector
