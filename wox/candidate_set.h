// The names that completion offers, each once, in the order first seen,
// with the path that a jump to each would take.
//
// Everything lives in the string space: the names and paths in one byte
// store, the entries in order, and a hash table of entry numbers. A name is
// found by a hash that grows byte by byte (FNV-1a), so every prefix of a
// line can be looked up while passing over it once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"
#include "wox/index_line.h"

namespace wox {

class CandidateSet {
public:
    static constexpr std::uint32_t hash_start = 2166136261u;
    static std::uint32_t hash_step(std::uint32_t hash, char c) {
        return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }

    CandidateSet() = default;
    ~CandidateSet();
    CandidateSet(const CandidateSet&) = delete;
    CandidateSet& operator=(const CandidateSet&) = delete;

    // Adds a name, unless it is there already.
    void add(LineView name);

    std::size_t size() const { return count_; }
    std::size_t unresolved() const { return unresolved_; }

    // The entry holding exactly these bytes, whose hash is given, or -1.
    long find(const char* data, std::size_t size, std::uint32_t hash) const;

    // Marks an entry as met in line `line`; false when it was met there before.
    bool meet(long entry, std::uint32_t line);
    bool resolved(long entry) const { return entries_[entry].path_size != unresolved_mark; }
    void resolve(long entry, const common::Text& path);

    LineView name(std::size_t entry) const;
    LineView path(std::size_t entry) const;

private:
    static constexpr std::uint32_t unresolved_mark = 0xFFFFFFFFu;
    static constexpr std::uint32_t empty_slot = 0xFFFFFFFFu;

    struct Entry {
        std::uint32_t name_offset;
        std::uint32_t name_size;
        std::uint32_t hash;
        std::uint32_t met_in;  // the last line it was met in, plus one
        std::uint32_t path_offset;
        std::uint32_t path_size;
    };

    std::uint32_t store(const char* data, std::size_t size);
    void grow_slots();
    void insert_slot(std::uint32_t entry);

    Entry* entries_ = nullptr;
    std::size_t count_ = 0;
    std::size_t entry_capacity_ = 0;
    std::size_t unresolved_ = 0;
    std::uint32_t* slots_ = nullptr;
    std::size_t slot_count_ = 0;  // a power of two, at least twice count_
    char* bytes_ = nullptr;
    std::size_t bytes_used_ = 0;
    std::size_t byte_capacity_ = 0;
};

}  // namespace wox
