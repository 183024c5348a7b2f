/* The progress line reads the front modeless dialog's items: 3 the status,
 * 4 the bar, 5 the percentage, 6 the record number. */
#include "app/progressline.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "app/texts.h"
#include "host/ui/ui.h"
#include "win/winstandin.h"

namespace app {

static constexpr auto kinterval = std::chrono::milliseconds(100);
static constexpr int kbarwidth = 20;

int progressline::width() const
{
    winsize ws{};
    if (ioctl(fileno(out_), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    return 80;
}

/* The percentage a text such as "42%" gives; -1 when it holds no digits. */
static int percentof(const std::string& text)
{
    int v = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            v = std::min(1000, (v < 0 ? 0 : v * 10) + (c - '0'));
        else if (v >= 0)
            break;
    }
    return v;
}

/* UTF-8 cut to at most n characters. */
static std::string cutto(const std::string& s, int n)
{
    int chars = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n)
            return s.substr(0, i);
    }
    return s;
}

std::string progressline::compose(const std::string& status, int32_t barvalue,
                                  const std::string& percent, const std::string& record,
                                  int width)
{
    int p = percentof(percent);
    if (p < 0)
        p = barvalue;
    p = std::clamp(p, 0, 100);
    int filled = p * kbarwidth / 100;
    std::string line = status;
    line += " [";
    line.append(size_t(filled), '#');
    line.append(size_t(kbarwidth - filled), '-');
    line += "]";
    if (!percent.empty())
        line += " " + percent;
    if (!record.empty())
        line += " " + record;
    /* the last column stays free, so that the cursor never wraps */
    return cutto(line, std::max(0, width - 1));
}

void progressline::update()
{
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < kinterval)
        return;
    last_ = now;
    std::vector<host::ui::dialogstate> open = host::ui::dialogs();
    const host::ui::dialogstate* front = nullptr;
    for (auto it = open.rbegin(); it != open.rend() && front == nullptr; ++it)
        if (!it->modal)
            front = &*it;
    if (front == nullptr) {
        clear();
        return;
    }
    std::string texts[4];
    int32_t bar = 0;
    for (const host::ui::dialogitem& i : front->items) {
        if (i.number == 4)
            bar = i.value;
        else if (i.number >= 3 && i.number <= 6)
            texts[i.number - 3] = oneline(winutf16toutf8(i.text));
    }
    std::string line = compose(texts[0], bar, texts[2], texts[3], width());
    std::fprintf(out_, "\r%s\x1b[K", line.c_str());
    std::fflush(out_);
    drawn_ = true;
}

void progressline::clear()
{
    if (!drawn_)
        return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace app
