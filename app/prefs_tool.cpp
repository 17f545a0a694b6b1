/*
 * Runs one preference command against the store of a data directory and returns its exit status. A
 * well-formed set or reset first takes the directory's lock; then the store is opened, and the
 * action together with its argument count picks the branch. Values go to `out`, messages about a
 * bad command or key to `err`. Status 2 means the command line was wrong, 1 that the work could
 * not be done.
 */
#include "app/prefs_tool.h"

#include <charconv>
#include <ostream>

#include "runtime/host/recording_log.h"
#include "runtime/store/data_dir_lock.h"
#include "runtime/store/sqlite_prefs.h"

namespace citybus::app {

namespace {
void print(std::ostream& out, const cb::runtime::PrefValue& v) {
    if (const auto* i = std::get_if<std::int32_t>(&v))
        out << *i;
    else
        out << std::get<std::string>(v);
}
}  // namespace

int run_prefs(const std::filesystem::path& data_dir, const std::string& action, const std::vector<std::string>& args,
              bool as_string, std::ostream& out, std::ostream& err) {
    // A write while the game runs would be overwritten by the game's own view of the store, so
    // writes need the directory to themselves; reads are always allowed.
    std::optional<cb::runtime::DataDirLock> lock;
    // The argument counts match the branches below, so an incomplete `set KEY` gets the usage text
    // without taking the lock.
    if ((action == "set" && args.size() == 2) || (action == "reset" && args.empty())) {
        std::string error;
        bool busy = false;
        // Kept in a variable declared outside this block, so the lock object lives until the
        // function returns, past the write.
        lock = cb::runtime::DataDirLock::acquire(data_dir, error, &busy);
        if (busy) {
            err << "citybus prefs: " << error << "; close it first (list and get still work)\n";
            return 1;
        }
    }
    cb::runtime::RecordingLog log(true);
    auto prefs = cb::runtime::SqlitePrefs::open(data_dir, log);
    if (!prefs) return 1;
    if (action == "list" && args.empty()) {
        for (const auto& e : prefs->keys()) {
            out << e.key << '\t' << cb::runtime::type_name(e.value) << '\t';
            print(out, e.value);
            out << '\n';
        }
        return 0;
    }
    if (action == "get" && args.size() == 1) {
        const auto* v = prefs->find(args[0]);
        if (!v) {
            err << "no key \"" << args[0] << "\"\n";
            return 1;
        }
        print(out, *v);
        out << '\n';
        return 0;
    }
    if (action == "set" && args.size() == 2) {
        if (as_string) return prefs->try_set_string(args[0], args[1]) ? 0 : 1;
        std::int32_t value = 0;
        const std::string& t = args[1];
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        // from_chars stops at the first character it cannot use: "12abc" yields 12 without an
        // error, and only the end pointer gives it away. 3000000000 fails through `ec`.
        if (ec != std::errc{} || p != t.data() + t.size()) {
            err << "\"" << t << "\" is not a 32-bit integer (use --string for text)\n";
            return 2;
        }
        return prefs->try_set_int(args[0], value) ? 0 : 1;
    }
    if (action == "reset" && args.empty()) return prefs->reset() ? 0 : 1;
    err << "usage: citybus prefs [--data-dir DIR] list | get KEY | set KEY VALUE [--string] | reset\n";
    return 2;
}

}  // namespace citybus::app
