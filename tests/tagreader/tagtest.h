// Fixture of the reader's tests: a context allocated as its consumers
// allocate it (cleared host memory), started over a text, and a drain that
// runs the consumer loop and records each action.
#pragma once

#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/units.h"
#include "tagreader/tagctx.h"

// One action as the consumer saw it.
struct drained {
    int32 action;
    int32 error;
    std::u16string text;   // the run of a text action, in UTF-16 (host 6: from Windows Latin)
    int32 lineend;
};

class TagTest : public PluginTest {
protected:
    tagctx* c = nullptr;

    void SetUp() override;
    void TearDown() override;

    // A full start (or one keeping the state) over the text: UTF-16 units
    // on hosts 8 and 7, Windows Latin bytes on host 6.
    void start(std::u16string_view text, int32 options, bool keep = false);
    // Acknowledges and reads actions until the end of input (or limit
    // actions), recording each one; the start's action 2 is recorded first.
    std::vector<drained> drain(int32 limit = 100000);
    // The texts of the text runs of a drain, joined.
    static std::u16string runs(const std::vector<drained>& d);
    // The action codes of a drain.
    static std::vector<int32> actions(const std::vector<drained>& d);
    // The texts of the text runs of a drain, one per run.
    static std::vector<std::u16string> runlist(const std::vector<drained>& d);
    // The error codes of the error actions (1) of a drain, in order.
    static std::vector<int32> errors(const std::vector<drained>& d);
    // A text as the drain reports it on this build: itself on hosts 8 and
    // 7; on host 6 each character's Windows Latin byte ('?' for none).
    static std::u16string B(std::u16string_view s);
};
