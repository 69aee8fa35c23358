#include "zeltomar/key_wait.h"

#include "common/frame.h"

namespace zeltomar {

namespace {

constexpr int drained_reads = 32;

common::Key unless_input_ended(common::Key k) {
    if (k.end_of_input) common::normal_end();
    return k;
}

}  // namespace

common::Text wait_for_key() {
    for (int i = 0; i < drained_reads; ++i) unless_input_ended(common::platform().poll_key());
    // The platform may sleep here until a key comes, instead of polling.
    common::Key k;
    do {
        k = unless_input_ended(common::platform().wait_key());
    } while (k.length == 0);
    return common::Text(k.bytes, k.length);
}

}  // namespace zeltomar
