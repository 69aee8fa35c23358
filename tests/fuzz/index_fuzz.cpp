// Fuzzes the lookup and the completion candidates: the first line of the
// input is the command tail, the rest the tree index.
//
// The lookup must come to what the plain model of it comes to (the command
// handed over, or the failure's message), whether it passes plain lines in
// bulk or reads every line on its own, at every block size the tests read
// with, and from the resume points a rebuild made for it. The candidates
// must be the same at every block size. Any other finding is a crash, a
// sanitizer report, or a file left open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "tests/double/fake_platform.h"
#include "tests/support/lookup_model.h"
#include "wox/candidates.h"
#include "wox/lookup.h"
#include "wox/rebuild.h"

namespace {

// wox with every line of the index read on its own.
void line_by_line_main() {
    common::Text tail = common::command_tail();
    if (tail.length() == 0) {
        wox::rebuild_index();
        return;
    }
    wox::look_up(tail, wox::Reading::line_by_line);
}
const common::Program line_by_line_program = {"WOX     ", line_by_line_main};

struct Run {
    model::Outcome outcome;
    std::string shown;  // standard output
    int status;
};

// A failure report ends with 255, no match with 1, a jump or a rebuild with 0.
int status_of(const model::Outcome& outcome) {
    if (!outcome.failure.empty()) return 255;
    return outcome.command == "Echo Mo Match Found" ? 1 : 0;
}

// The resume points a rebuild makes for the index.
struct Points {
    std::vector<fake::FakePlatform::KeptPoint> kept;
    std::optional<std::string> made_for;
};

// Room for the buffers and what an input of a few KB can keep, and no
// more: the pool is cleared for every run.
std::size_t pool_for(std::size_t block) { return 2 * block + 32768; }

Points make_points(const std::string& index, std::size_t block, std::uint64_t stretch) {
    fake::FakePlatform p;
    p.files["\\treeinfo.wox"] = index;
    p.block_size = block;
    p.resume_stretch = stretch;
    p.text_storage_size = pool_for(block);
    int status = fake::run(p, common::this_program);
    if (status != 0 || p.open_handles() != 0) std::abort();
    return {p.resume_points, p.resume_points_for};
}

Run run(const common::Program& program, const std::string& tail, const std::string& index, std::size_t block,
        const Points& points = {}) {
    fake::FakePlatform p;
    p.tail = tail;
    p.files["\\treeinfo.wox"] = index;
    p.block_size = block;
    p.resume_points = points.kept;
    p.resume_points_for = points.made_for;
    p.text_storage_size = pool_for(block);
    int status = fake::run(p, program);
    if (p.open_handles() != 0) std::abort();
    Run r;
    for (const std::string& command : p.commands)
        r.outcome.command += (r.outcome.command.empty() ? "" : "\n") + command;
    if (status == 255) {
        r.outcome.command.clear();
        auto at = p.stdout_text.find(" in module ");
        r.outcome.failure = p.stdout_text.substr(2, at - 2);
    }
    r.shown = p.stdout_text;
    r.status = status;
    return r;
}

[[noreturn]] void differs(const char* what, std::size_t block, const std::string& expected,
                          const std::string& got) {
    std::fprintf(stderr, "%s, block %zu:\n  expected %s\n  got      %s\n", what, block, expected.c_str(),
                 got.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto cut = input.find('\n');
    if (cut == std::string::npos) return 0;
    std::string tail = input.substr(0, cut), index = input.substr(cut + 1);

    model::Outcome expected = model::look_up(index, tail);
    // Resume points from a stretch of a byte up to past the index's end, so
    // from a point after nearly every run to none.
    std::uint64_t stretch = 1 + std::hash<std::string>{}(input) % (index.size() + 16);
    std::string candidates;
    for (std::size_t block : {1u, 3u, 64u, 100u, 512u, 65536u}) {
        Points points = make_points(index, block, stretch);
        for (const Points& from : {Points{}, points}) {
            const char* how = from.made_for ? "from resume points, in runs" : "in runs";
            Run in_runs = run(common::this_program, tail, index, block, from);
            if (!(in_runs.outcome == expected) || in_runs.status != status_of(expected))
                differs(how, block, model::describe(expected), model::describe(in_runs.outcome));
            how = from.made_for ? "from resume points, line by line" : "line by line";
            Run by_line = run(line_by_line_program, tail, index, block, from);
            if (!(by_line.outcome == expected) || by_line.status != status_of(expected))
                differs(how, block, model::describe(expected), model::describe(by_line.outcome));
        }

        Run listed = run(wox::candidates_program, tail, index, block);
        if (listed.status != 0 && listed.status != 255) std::abort();
        if (block == 1) candidates = listed.shown;
        if (listed.shown != candidates) differs("candidates", block, candidates, listed.shown);
    }
    return 0;
}
