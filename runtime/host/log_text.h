// Putting outside text (keys, addresses, names) into a log line: quoted, with control
// characters escaped so that one line stays one line.
#pragma once

#include <string>
#include <string_view>

namespace cb::runtime {

// `text` between double quotes; quotes, backslashes and control bytes escaped (\", \\, \n, \t,
// \r, \xNN). Other bytes, UTF-8 included, are kept as they are.
[[nodiscard]] std::string quote_for_log(std::string_view text);

}  // namespace cb::runtime
