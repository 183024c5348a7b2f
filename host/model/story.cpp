/* A story of the document model: text in a UTF-16 string, attribute runs
 * kept sorted and merged, one paragraph record per paragraph. */
#include "host/model/story.h"

#include <algorithm>

namespace host {

story::story(std::u16string text)
{
    settext(std::move(text));
}

int32 story::clamp(int32 pos) const
{
    return pos < 0 ? 0 : pos > length() ? length() : pos;
}

int32 story::length() const
{
    return int32(units_.size());
}

std::u16string story::text() const
{
    return units_;
}

std::u16string story::text(int32 start, int32 end) const
{
    start = clamp(start);
    end = clamp(end);
    return start < end ? units_.substr(size_t(start), size_t(end - start)) : std::u16string();
}

char16_t story::unitat(int32 pos) const
{
    return pos >= 0 && pos < length() ? units_[size_t(pos)] : 0;
}

void story::settext(std::u16string text)
{
    units_ = std::move(text);
    runs_.assign(1, charrun{0, charformat{}});
    paras_.assign(size_t(std::count(units_.begin(), units_.end(), u'\r') + 1), paraformat{});
    selstart_ = selend_ = 0;
    anchors_.clear();
}

const charformat& story::charat(int32 pos) const
{
    pos = clamp(pos);
    if (pos == length() && pos > 0)
        pos--;
    auto it = std::upper_bound(runs_.begin(), runs_.end(), pos,
                               [](int32 p, const charrun& r) { return p < r.start; });
    return std::prev(it)->f;
}

void story::setchar(int32 start, int32 end, const charformat& f)
{
    start = clamp(start);
    end = clamp(end);
    if (start >= end)
        return;
    std::vector<charrun> out;
    for (const charrun& r : runs_)
        if (r.start < start)
            out.push_back(r);
    out.push_back({start, f});
    if (end < length())
        out.push_back({end, charat(end)});
    for (const charrun& r : runs_)
        if (r.start > end)
            out.push_back(r);
    runs_.clear();
    for (charrun& r : out)
        if (runs_.empty() || !(runs_.back().f == r.f))
            runs_.push_back(std::move(r));
}

int32 story::runcount() const
{
    return int32(runs_.size());
}

int32 story::paragraphcount() const
{
    return int32(paras_.size());
}

int32 story::paragraphof(int32 pos) const
{
    pos = clamp(pos);
    return int32(std::count(units_.begin(), units_.begin() + pos, u'\r'));
}

const paraformat& story::para(int32 n) const
{
    n = n < 0 ? 0 : n >= paragraphcount() ? paragraphcount() - 1 : n;
    return paras_[size_t(n)];
}

bool story::setpara(int32 n, const paraformat& f)
{
    if (n < 0 || n >= paragraphcount())
        return false;
    paras_[size_t(n)] = f;
    return true;
}

void story::select(int32 start, int32 end)
{
    start = clamp(start);
    end = clamp(end);
    selstart_ = std::min(start, end);
    selend_ = std::max(start, end);
}

void story::addanchor(int32 start, int32 end, std::u16string name)
{
    start = clamp(start);
    end = clamp(end);
    anchors_.push_back({std::min(start, end), std::max(start, end), std::move(name)});
}

const storyanchor* story::anchorat(int32 start, int32 /*end*/) const
{
    for (const storyanchor& a : anchors_)
        if ((a.start <= start && start < a.end) || a.start == start)
            return &a;
    return nullptr;
}

}  // namespace host
