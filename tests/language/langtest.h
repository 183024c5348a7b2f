// Fixture of the language suites: the run's set-up as the import does it
// (arena, empty name table, the tokenizer's keywords, the parser) on a fresh
// host, torn down after each test; and a prototype text box in the stand-in
// host, so the selections that errors make can be read back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/model/document.h"
#include "language/tree.h"
#include "support/fixture.h"

// A parse that must fail: the prototype's text, the alert's text and the
// selection [start, start + length) it leaves with flag 1.
struct ErrorCase {
    std::u16string text;
    std::string message;
    int32 start, length;
};

class LangTest : public PluginTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A text box holding the text in a new document (host units: UTF-16),
    // made the box being scanned; answers the box.
    xtboxref addprototype(std::u16string text);
    // The story of the box made by addprototype.
    host::story* protostory();
    // The last alert's text, or "<none>".
    static std::string lastalert();
    // Alerts shown since the set-up.
    static size_t alertcount();

    // Starts a case that must fail: no alerts and no errors counted yet, a
    // prototype of the text made the box being scanned, then another box
    // made current, so that checkerror sees the error bring the prototype's
    // box back.
    void starterror(std::u16string text);
    // The case's one alert shows the message and counted one error; the
    // prototype holds the selection [start, end) made with the flag, and its
    // box is current.
    void checkerror(const std::string& message, int32 start, int32 end, int32 flag);
    // Runs the case (starterror, then its text fed), where parse must answer
    // -1, and checks its one alert and selection (checkerror, flag 1).
    void checkparseerror(const ErrorCase& c, const std::function<int()>& parse);

    xtboxref protobox = 0;
};

// The nodes of the scan list from first, separated by blanks: a token as
// "code@pos+len", an identifier as "name@pos+len", a numeric constant as
// "#text@pos+len", another constant as "\"text\"@pos+len", any other node
// as "k<kind>@pos+len". Texts in UTF-8.
std::string describe(const node* first);
// The units as UTF-8 (host 6: Windows Latin bytes).
std::string utf8(const tunit* units, int32 count);
// The text in the build's units (T), as UTF-8: the name of a case.
std::string casename(std::u16string_view text);

// The name table's symbol of the name (symlookup).
symbol* lookup(std::u16string_view name);
// Makes the name a field the way the executor enters fields; null when the
// name could not be entered.
symbol* makefield(std::u16string_view name, int32 index);
