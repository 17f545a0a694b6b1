// A real PostgreSQL server for the tests of one program: made by scripts/pg-temp.sh (initdb in a
// temporary directory, a Unix socket only, run as an unprivileged user when the tests run as
// root), started at the first use and stopped when the program ends. Each test takes a database
// of its own. Where PostgreSQL's server is not installed, tests skip saying so; with
// CITYBUS_REQUIRE_POSTGRES=1 (as scripts/test.sh sets) they fail instead.
// Tests that include this link PkgConfig::LIBPQ and define CITYBUS_SOURCE_DIR.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace cb::test {

class PostgresServer {
public:
    // The program's server; null with `why` set when there is none.
    static PostgresServer* shared(std::string& why) {
        static std::string failure;
        static std::unique_ptr<PostgresServer> server = start(failure);
        why = failure;
        return server.get();
    }

    ~PostgresServer() {
        const std::string command = script() + " stop " + dir_.path().string() + " 2>&1";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "postgres_server: the server did not stop\n");
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new, empty database; its connection URL.
    std::string new_database() {
        const std::string name = "test_" + std::to_string(++databases_);
        run(url_, "CREATE DATABASE " + name);
        return url_for(name);
    }
    [[nodiscard]] std::string url_for(const std::string& database) const {
        return "postgresql:///" + database + "?host=" + dir_.path().string() + "&user=citybus";
    }
    [[nodiscard]] const std::filesystem::path& socket_dir() const { return dir_.path(); }

    // Runs one statement; the rows of its answer, each value as text ("" for NULL). Fails the
    // test on an error.
    static std::vector<std::vector<std::string>> run(const std::string& url, const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        PGconn* conn = PQconnectdb(url.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            ADD_FAILURE() << "cannot connect to the test database: " << PQerrorMessage(conn);
            PQfinish(conn);
            return rows;
        }
        PGresult* r = PQexec(conn, sql.c_str());
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
        } else {
            for (int i = 0; i < PQntuples(r); ++i) {
                rows.emplace_back();
                for (int j = 0; j < PQnfields(r); ++j) rows.back().push_back(PQgetvalue(r, i, j));
            }
        }
        PQclear(r);
        PQfinish(conn);
        return rows;
    }
    // The one value of a one-row, one-column answer.
    static std::string value(const std::string& url, const std::string& sql) {
        const auto rows = run(url, sql);
        return rows.size() == 1 && rows[0].size() == 1 ? rows[0][0] : "(no single value)";
    }

private:
    PostgresServer() = default;
    static std::string script() { return std::string(CITYBUS_SOURCE_DIR) + "/scripts/pg-temp.sh"; }

    static std::unique_ptr<PostgresServer> start(std::string& why) {
        std::unique_ptr<PostgresServer> server(new PostgresServer);
        const std::string command = script() + " start " + server->dir_.path().string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string said;
        char buffer[512];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code != 0) {
            why = code == 3 ? "PostgreSQL's server is not installed (apt-get install postgresql): " + said
                            : "the test PostgreSQL server did not start: " + said;
            return nullptr;
        }
        server->url_ = server->url_for("citybus");
        return server;
    }

    TempDir dir_;
    std::string url_;
    int databases_ = 0;
};

// In a test: the server, or null after marking the test skipped (failed, where PostgreSQL is
// required) with the reason; the test then returns:
//     PostgresServer* pg = require_postgres();
//     if (pg == nullptr) return;
inline PostgresServer* require_postgres() {
    std::string why;
    PostgresServer* server = PostgresServer::shared(why);
    if (server != nullptr) return server;
    const char* required = std::getenv("CITYBUS_REQUIRE_POSTGRES");
    if (required != nullptr && std::string(required) == "1")
        ADD_FAILURE() << why;
    else
        [&] { GTEST_SKIP() << why; }();  // GTEST_SKIP returns from the function it is in
    return nullptr;
}

}  // namespace cb::test
