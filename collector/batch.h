// A batch of analytics events as the game's uploader sends it: JSON Lines, one event a line,
//   {"install":"<uuid>","seq":12,"time":59.4,"name":"MissionClear","params":{"coins":18644},"dropped":0}
// every line from the same install. Checked whole before anything is stored: one bad line
// rejects the batch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace citybus::collector {

struct BatchLimits {
    std::size_t max_bytes = 1u << 20;
    std::size_t max_events = 1000;
    std::size_t max_name_bytes = 64;  // event and parameter names
    std::size_t max_params = 32;
    std::size_t max_text_bytes = 1024;  // a text parameter
};

struct BatchEvent {
    std::int64_t seq = 0;
    double time = 0;
    std::string name;
    std::string params_json;  // the parameters as checked, a JSON object
};

struct Batch {
    std::string install;  // lowercase UUID
    std::int64_t dropped = 0;
    std::vector<BatchEvent> events;  // in the order sent
};

struct BatchError {
    std::size_t line = 0;  // 1-based; 0 for the batch as a whole
    std::string message;   // names fields, never repeats the input
};

[[nodiscard]] std::variant<Batch, BatchError> parse_batch(std::string_view body, const BatchLimits& limits = {});

// Whether `text` is a UUID written as 8-4-4-4-12 lowercase hexadecimal digits.
[[nodiscard]] bool is_install_id(std::string_view text);

}  // namespace citybus::collector
