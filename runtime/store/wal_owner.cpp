/*
 * Reads the whole log beside a database into memory and judges it without opening SQLite. The log
 * header is checked first, then the application id is taken from the database file, then the
 * frames are walked in order. One pair of checksum sums runs from the header through each frame in
 * turn, so no step can be skipped or reordered. What a transaction shows about page 1 counts only
 * once its commit frame is reached.
 */
#include "runtime/store/wal_owner.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace cb::runtime::sqlite {
namespace {

std::uint32_t be32(const std::string& b, std::size_t at) {
    // Going through unsigned char matters where char is signed: byte 0x82 would otherwise widen to
    // 0xffffff82 and spoil the higher bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// SQLite's log checksum: pairs of 32-bit words in the byte order the log's magic names.
void checksum(const std::string& b, std::size_t from, std::size_t size, bool big_endian, std::uint32_t& s1,
              std::uint32_t& s2) {
    // The sums carry over between calls and wrap at 32 bits. Sizes must be multiples of 8, as 24,
    // 8 and the page size are; a shorter tail would be left out.
    for (std::size_t i = from; i + 8 <= from + size; i += 8) {
        s1 += (big_endian ? be32(b, i) : le32(b, i)) + s2;
        // Uses the s1 just updated: from zero sums, words 1 and 2 give s1 = 1, then s2 = 3.
        s2 += (big_endian ? be32(b, i + 4) : le32(b, i + 4)) + s1;
    }
}

std::string read_all(const std::filesystem::path& p) {
    // A file that cannot be opened gives an empty string, which the caller's size check turns into
    // `none`.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

WalOwner wal_owner(const std::filesystem::path& db_file) {
    std::filesystem::path wal_file = db_file;
    wal_file += "-wal";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wal_file, ec)) return WalOwner::none;
    const std::string wal = read_all(wal_file);
    if (wal.size() < 32) return WalOwner::none;
    const std::uint32_t magic = be32(wal, 0);
    if (magic != 0x377f0682 && magic != 0x377f0683) return WalOwner::none;  // SQLite ignores it too
    // The low bit picks the byte order for checksum input only; the stored fields are big-endian
    // either way.
    const bool big_endian = (magic & 1) != 0;
    std::uint32_t page_size = be32(wal, 8);
    if (page_size == 1) page_size = 65536;
    if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0) return WalOwner::none;
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    checksum(wal, 0, 24, big_endian, s1, s2);
    if (s1 != be32(wal, 24) || s2 != be32(wal, 28)) return WalOwner::none;

    std::ifstream main(db_file, std::ios::binary);
    std::string header(100, '\0');
    if (!main.read(header.data(), 100)) return WalOwner::unknown;
    const std::uint32_t id = be32(header, 68);
    if (id == 0) return WalOwner::unknown;

    // Walk the frames as SQLite does: those with the log's salts and a running checksum that
    // holds; only transactions up to the last commit frame count.
    bool committed = false;
    bool page_one = false;
    bool other_id = false;
    bool pending_page_one = false;
    bool pending_other_id = false;
    // A frame cut short at the end is not read. With 4096-byte pages, frames start at 32, 4152 and
    // so on.
    for (std::size_t at = 32; at + 24 + page_size <= wal.size(); at += 24 + page_size) {
        // Frames left from before the log was restarted carry older salts, so the walk ends there.
        if (be32(wal, at + 8) != be32(wal, 16) || be32(wal, at + 12) != be32(wal, 20)) break;
        // The salts and the stored sums, bytes 8 to 23 of the frame header, are not summed.
        checksum(wal, at, 8, big_endian, s1, s2);
        checksum(wal, at + 24, page_size, big_endian, s1, s2);
        if (s1 != be32(wal, at + 16) || s2 != be32(wal, at + 20)) break;
        if (be32(wal, at) == 1) {
            pending_page_one = true;
            pending_other_id = pending_other_id || be32(wal, at + 24 + 68) != id;
        }
        if (be32(wal, at + 4) != 0) {  // a commit frame: the transaction up to here counts
            committed = true;
            page_one = page_one || pending_page_one;
            other_id = other_id || pending_other_id;
            pending_page_one = pending_other_id = false;
        }
    }
    if (!committed) return WalOwner::none;
    // A committed log without any page 1 is foreign too.
    return page_one && !other_id ? WalOwner::ours : WalOwner::foreign;
}

}  // namespace cb::runtime::sqlite
