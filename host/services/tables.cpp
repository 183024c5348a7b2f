/* The table service (xttablesvc): the grid and the cells of a document's
 * tables as the model keeps them: size, table value (the record's),
 * grid lines, widths and heights (one by one, or as new handles the
 * caller disposes), the cells' boxes and their merges. */
#include "host/model/document.h"
#include "host/services/services.h"
#include "xtapi/xttable.h"

using host::group;

/* The table of a reference; null when it is no table. */
static host::box* tableof(xtboxref t)
{
    host::box* x = host::findbox(t);
    return x != nullptr && x->kind == host::boxkind_table ? x : nullptr;
}

template <int H>
static int32 tablesize(xtboxref t, int16* columns, int16* rows)
{
    if (host::failcall(group::table, "tablesize", H))
        return xtnomem;
    host::box* x = tableof(t);
    if (x == nullptr || columns == nullptr || rows == nullptr)
        return -43;
    *columns = int16(x->table.columns);
    *rows = int16(x->table.rows);
    return 0;
}

template <int H>
static int32 tablevalue(xtboxref t, int32* out)
{
    if (host::failcall(group::table, "tablevalue", H))
        return xtnomem;
    host::box* x = tableof(t);
    if (x == nullptr || out == nullptr)
        return -43;
    *out = boxfield<int32>(x->record.data(), host::boxlay::tablevalue);
    return 0;
}

/* Line index (0 to columns, or 0 to rows) into the 32 bytes of out. */
template <int H>
static int32 gridline(xtboxref t, int32 vertical, int32 index, gridlinerec* out)
{
    if (host::failcall(group::table, "gridline", H))
        return xtnomem;
    host::box* x = tableof(t);
    if (x == nullptr || out == nullptr)
        return -43;
    const std::vector<host::gridline>& lines = vertical ? x->table.vlines : x->table.hlines;
    if (index < 0 || size_t(index) >= lines.size())
        return -43;
    const host::gridline& g = lines[size_t(index)];
    *out = gridlinerec{};
    for (int k = 0; k < 5; ++k)
        out->v[k] = g.v[k];
    for (int k = 0; k < 3; ++k)
        out->w[k] = g.w[k];
    return 0;
}

/* A new handle of the 32-bit values; -108 when it cannot be made. */
static int32 valueshandle(const std::vector<int32>& v, xthandle* out)
{
    *out = host::handlefrom(v.data(), v.size() * sizeof(int32));
    return *out ? 0 : xtnomem;
}

template <int H>
static int32 colwidths(xtboxref t, xthandle* out)
{
    bool fail = host::failcall(group::table, "colwidths", H);
    if (out == nullptr)
        return -43;
    *out = 0;
    if (fail)
        return xtnomem;
    host::box* x = tableof(t);
    return x ? valueshandle(x->table.colwidths, out) : -43;
}

template <int H>
static int32 rowheights(xtboxref t, xthandle* out)
{
    bool fail = host::failcall(group::table, "rowheights", H);
    if (out == nullptr)
        return -43;
    *out = 0;
    if (fail)
        return xtnomem;
    host::box* x = tableof(t);
    return x ? valueshandle(x->table.rowheights, out) : -43;
}

/* Entry i of the values; -43 outside. */
static int32 valueat(const std::vector<int32>& v, int32 i, int32* out)
{
    if (out == nullptr || i < 0 || size_t(i) >= v.size())
        return -43;
    *out = v[size_t(i)];
    return 0;
}

template <int H>
static int32 colwidth(xtboxref t, int32 column, int32* out)
{
    if (host::failcall(group::table, "colwidth", H))
        return xtnomem;
    host::box* x = tableof(t);
    return x ? valueat(x->table.colwidths, column, out) : -43;
}

template <int H>
static int32 rowheight(xtboxref t, int32 row, int32* out)
{
    if (host::failcall(group::table, "rowheight", H))
        return xtnomem;
    host::box* x = tableof(t);
    return x ? valueat(x->table.rowheights, row, out) : -43;
}

template <int H>
static int32 cellbox(xtboxref t, int32 row, int32 column, xtboxref* out)
{
    bool fail = host::failcall(group::table, "cellbox", H);
    if (out == nullptr)
        return -43;
    *out = 0;
    if (fail)
        return xtnomem;
    host::box* x = tableof(t);
    const host::tablecell* c = x ? host::tablecellat(*x, row, column) : nullptr;
    if (c == nullptr)
        return -43;
    *out = c->box;
    return 0;
}

/* The cell's merge: origin with its extents (1 x 1 for a plain cell),
 * covered; -43 outside the grid. */
template <int H>
static int32 cellmerge(xtboxref t, int32 row, int32 column, uint8* origin, uint16* across,
                       uint16* down, uint8* covered)
{
    if (host::failcall(group::table, "cellmerge", H))
        return xtnomem;
    host::box* x = tableof(t);
    const host::tablecell* c = x ? host::tablecellat(*x, row, column) : nullptr;
    if (c == nullptr || origin == nullptr || across == nullptr || down == nullptr ||
        covered == nullptr)
        return -43;
    *origin = c->origin ? 1 : 0;
    *across = c->across;
    *down = c->down;
    *covered = c->covered ? 1 : 0;
    return 0;
}

template <int H>
static const xttablesvc tablesvc = {
    tablesize<H>,  /* tablesize */
    tablevalue<H>, /* tablevalue */
    gridline<H>,   /* gridline */
    colwidths<H>,  /* colwidths */
    rowheights<H>, /* rowheights */
    colwidth<H>,   /* colwidth */
    rowheight<H>,  /* rowheight */
    cellbox<H>,    /* cellbox */
    cellmerge<H>,  /* cellmerge */
};

host::servicetable host::tabletable(int face)
{
    switch (face) {
    case 8: return {&tablesvc<8>, sizeof(xttablesvc)};
    case 7: return {&tablesvc<7>, sizeof(xttablesvc)};
    case 6: return {&tablesvc<6>, sizeof(xttablesvc)};
    default: return {nullptr, 0};
    }
}
