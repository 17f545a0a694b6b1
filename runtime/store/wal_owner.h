// Whether the write-ahead log beside a store file was written for that file.
//
// SQLite merges any well-formed `-wal` file it finds beside a database into it, even one left
// there from another database. The preference store marks its own: the file carries a random
// application id (in its header, page 1), and every transaction of the store rewrites page 1,
// so every committed transaction in its log holds a copy of page 1 with that id.
#pragma once

#include <filesystem>

namespace cb::runtime::sqlite {

enum class WalOwner {
    none,     // no log, or nothing committed in it that SQLite would apply
    ours,     // every committed page 1 in it carries the file's id
    foreign,  // committed transactions from another file
    unknown,  // the file has no id yet (made before ids were given), so no judgement
};

[[nodiscard]] WalOwner wal_owner(const std::filesystem::path& db_file);

}  // namespace cb::runtime::sqlite
