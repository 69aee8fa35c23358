// A directory as the tree walk holds it between its read and its drawing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/listing/pruned_mounts.h"

namespace host {

struct WalkedDir {
    // The name on the host, which the listing writes in capitals. Kept until
    // the directory is drawn, since any reader may have to open it again on
    // the way to what lies below.
    std::string name;
    WalkedDir* parent = nullptr;
    const PrunedMounts::Place* mounts = nullptr;  // pruned mounts below, if any
    std::unique_ptr<WalkedDir[]> children;
    std::uint32_t count = 0;
    std::uint32_t depth = 0;  // 0 for the root
    std::uint64_t id = 0;     // given when read, never given again in the walk
    std::atomic<bool> read{false};
};

}  // namespace host
