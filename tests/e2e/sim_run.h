// Runs the built simulator as a separate process, the way a player's script would run it, and
// collects what it printed: every JSON line, anything on standard error, and the exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace e2e {

using nlohmann::json;

struct SimResult {
    int exit_code = -1;
    std::vector<json> lines;
    std::string errors;  // standard error
    std::string text;    // standard output of a tool that does not print JSON lines
    std::string bytes;   // standard output exactly as printed

    // Every line of a type, in order.
    [[nodiscard]] std::vector<json> of_type(const std::string& type) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (l.value("type", "") == type) out.push_back(l);
        return out;
    }
    [[nodiscard]] std::vector<json> where(const std::function<bool(const json&)>& pick) const {
        std::vector<json> out;
        for (const json& l : lines)
            if (pick(l)) out.push_back(l);
        return out;
    }
    // The last state line (the one printed at the end of every run).
    [[nodiscard]] json final_state() const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->value("type", "") == "state") return *it;
        throw std::runtime_error("the run printed no state line");
    }
    [[nodiscard]] std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const json& l : of_type("scene")) out.push_back(l["name"]);
        return out;
    }
    // The whole output, for failure messages.
    [[nodiscard]] std::string dump() const {
        std::string s;
        for (const json& l : lines) s += l.dump() + "\n";
        return s + errors;
    }
};

// Whether a state line's list (its "active" objects) holds `name`.
inline bool has(const json& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs `citybus sim` with `args` and the script text on a data directory of its own.
class Sim {
public:
    [[nodiscard]] const std::filesystem::path& data_dir() const { return dir_.path(); }
    [[nodiscard]] std::filesystem::path file(const std::string& name, const std::string& text) const {
        auto p = dir_.path() / name;
        std::ofstream(p) << text;
        return p;
    }

    SimResult run(const std::string& script, std::vector<std::string> args = {}) const {
        return run_under({}, script, std::move(args));
    }
    // The same, started through `launcher` (a program and its arguments, which then takes the
    // simulator's command line as its last arguments), to run it under other limits or another user.
    SimResult run_under(std::vector<std::string> launcher, const std::string& script,
                        std::vector<std::string> args = {}) const {
        const auto script_path = file("run.script", script);
        std::vector<std::string> argv = std::move(launcher);
        argv.insert(argv.end(), {CITYBUS_EXE, "sim", "--script", script_path.string()});
        // The fixture's own data directory unless the arguments name another.
        if (std::find(args.begin(), args.end(), "--data-dir") == args.end())
            argv.insert(argv.end(), {"--data-dir", (dir_.path() / "data").string()});
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv);
    }
    // Runs `citybus ARGS...` on this fixture's data directory (`citybus prefs ...`, for instance).
    SimResult run_tool(const std::string& tool, std::vector<std::string> args) const {
        std::vector<std::string> argv{CITYBUS_EXE, tool, "--data-dir", (dir_.path() / "data").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, false);
    }
    // Runs `citybus ARGS...` exactly as given; its output is text.
    SimResult run_program(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{CITYBUS_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, false);
    }
    // Runs `citybus ARGS...` exactly as given, with the environment variables `env` ("NAME=value")
    // set besides the test's own; its output is JSON Lines.
    SimResult run_with_environment(const std::vector<std::string>& env, const std::vector<std::string>& args) const {
        std::vector<std::string> argv{CITYBUS_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return spawn(argv, true, env);
    }
    // A script from tests/e2e/scripts.
    SimResult run_named(const std::string& name, std::vector<std::string> args = {}) const {
        return run(read_file(std::filesystem::path(CITYBUS_E2E_SCRIPTS) / name), std::move(args));
    }

private:
    SimResult spawn(const std::vector<std::string>& argv, bool json_lines = true,
                    const std::vector<std::string>& env = {}) const {
        const auto out_path = dir_.path() / "stdout.jsonl";
        const auto err_path = dir_.path() / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> cargv;
        cargv.reserve(argv.size() + 1);
        for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        std::vector<char*> cenv;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry(*e);
            const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
                return entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
            });
            if (!replaced) cenv.push_back(*e);
        }
        for (const std::string& mine : env) cenv.push_back(const_cast<char*>(mine.c_str()));
        cenv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        SimResult r;
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream out(out_path);
        for (std::string line; std::getline(out, line);) {
            if (line.empty()) continue;
            if (json_lines)
                r.lines.push_back(json::parse(line));
            else
                r.text += line + "\n";
        }
        r.errors = read_file(err_path);
        r.bytes = read_file(out_path);
        return r;
    }

    cb::test::TempDir dir_;
};

}  // namespace e2e
