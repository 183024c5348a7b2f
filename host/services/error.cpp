/* Error reporting and the cursor (xterrsvc): reported errors go to a log
 * tests read, then to the observer when one is set; the cursor is the one
 * last set; the text caret shows until it is hidden. One table serves all
 * faces. */
#include <cstring>
#include <memory>

#include "host/services/services.h"
#include "xtapi/xterror.h"

using host::group;

constexpr size_t kmaxwhat = 4096; /* the longest text kept of one report */

namespace {

static struct errstate {
    std::vector<host::reportederror> log;
    int32 cursor = cursor_standard;
    bool caret = false; /* the text caret is showing */
    /* shared, so that an observer that replaces itself runs to its end */
    std::shared_ptr<std::function<void(const host::reportederror&)>> observer;
} es;

}  // namespace

template <int H>
static void reporterror(int32 code, const char* what)
{
    host::logcall(group::error, "reporterror", H);
    es.log.push_back({code, what ? std::string(what, strnlen(what, kmaxwhat)) : std::string()});
    if (auto observer = es.observer) {
        host::reportederror copy = es.log.back(); /* the observer may empty the log */
        (*observer)(copy);
    }
}

template <int H>
static void setcursor(int32 cursor)
{
    host::logcall(group::error, "setcursor", H);
    es.cursor = cursor;
}

template <int H>
static int32 caretshowing(void)
{
    host::logcall(group::error, "caretshowing", H);
    return es.caret ? 1 : 0;
}

template <int H>
static void hidecaret(void)
{
    host::logcall(group::error, "hidecaret", H);
    es.caret = false;
}

template <int H>
static const xterrsvc errsvc = {
    reporterror<H>,  /* reporterror */
    setcursor<H>,    /* setcursor */
    caretshowing<H>, /* caretshowing */
    hidecaret<H>,    /* hidecaret */
};

host::servicetable host::errortable(int face)
{
    switch (face) {
    case 8: return {&errsvc<8>, sizeof(xterrsvc)};
    case 7: return {&errsvc<7>, sizeof(xterrsvc)};
    case 6: return {&errsvc<6>, sizeof(xterrsvc)};
    default: return {nullptr, 0};
    }
}

void host::errorreset()
{
    es.log.clear();
    es.cursor = cursor_standard;
    es.caret = false;
    es.observer.reset();
}

void host::seterrorobserver(std::function<void(const reportederror&)> observer)
{
    es.observer = observer ? std::make_shared<std::function<void(const reportederror&)>>(
                                 std::move(observer))
                           : nullptr;
}

const std::vector<host::reportederror>& host::errorlog()
{
    return es.log;
}

int32_t host::cursor()
{
    return es.cursor;
}

void host::setcaretshowing(bool showing)
{
    es.caret = showing;
}

bool host::caretshowing()
{
    return es.caret;
}
