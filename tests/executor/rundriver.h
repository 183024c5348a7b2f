// The executor's test driver: a prototype run over records in memory the
// way an import runs one, through the real scanner, parser, declarations,
// record window, statements and output, into a story of the stand-in host
// that is then read back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "executor/settings.h"
#include "host/model/story.h"
#include "support/fixture.h"

struct RunOptions {
    // Changes the settings after their defaults (comma-delimited records,
    // one per line), before the parse.
    std::function<void(xset&)> settings;
    // Runs after the run's set-up, before the parse (execinit has run).
    std::function<void()> before;
    // The callback answers stop when this record becomes current.
    int32 stopat = 0;
};

struct RunResult {
    int parsed = -1;          // parseprototype's answer
    int decls = -1;           // execdecls's answer
    int steps = 0;            // execrecord calls
    std::u16string story;     // the target story as shown
    std::vector<std::string> alerts;
    int errors = 0;
    int warnings = 0;
    // (record number, stream offset) of every callback.
    std::vector<std::pair<int32, int32>> seen;
};

// The run's set-up as an import makes it before the parse: the arena, an
// empty name table, the keywords, the parser, the run texts and execinit,
// with the variable length of the parse and the run; false when a step
// failed.
bool execsetup(int32 maxvarlen);
// Frees what the set-up and the run made, the prototype's boxes too.
void execteardown();

// Tests of the executor's routines without a run: execsetup (2048 units)
// before each test, execteardown after it.
class ExecUnitTest : public PluginTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

class ExecTest : public PluginTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the prototype (a text box's whole story, which is also the
    // output range) over the data (UTF-8, records ending at line ends).
    RunResult run(std::u16string_view prototype, std::string_view data,
                  const RunOptions& options = {});
    // The story of the last run's box.
    host::story* target();

    xtboxref box = 0;
};

// The story's text with returns as "\n", hidden items and named anchors
// left out and an anchored box as U+FFFC.
std::u16string shownstory(const host::story& st);
