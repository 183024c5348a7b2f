/* The records the benchmarks import: five comma-delimited fields (a
 * number, a name, a city, a price and a quantity), one record a line. */
#pragma once

#include <string>

/* Appends record i (from 1). */
inline void appendbenchrecord(std::string& data, long i)
{
    static const char* const cities[] = {"Rome", "Oslo", "Lima", "Kyiv"};
    data += std::to_string(i);
    data += ",Name ";
    data += std::to_string(i % 977);
    data += ',';
    data += cities[i & 3];
    data += ',';
    data += std::to_string(i % 5000);
    data += '.';
    data += std::to_string(10 + i % 90);
    data += ',';
    data += std::to_string(i % 11);
    data += '\n';
}
