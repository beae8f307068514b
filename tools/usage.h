#pragma once

// How a tool answers a command that asks for its usage, or that its usage
// does not fit: the usage, which each tool spells in one function, printed
// as the answer or as the error.

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

namespace tools {

// A usage from its lines, each ended.
inline std::string usageOf(std::initializer_list<std::string> lines)
{
    std::string usage;
    for (const std::string& line : lines)
        usage += line + "\n";
    return usage;
}

// What a tool run as `argv` does before anything else: asked for its usage
// (--help or -h, alone), prints `usage` and ends with 0; run otherwise than
// its usage says (`fits` false), prints it as the error and ends with 2.
// Nothing when the tool goes on.
inline std::optional<int> answerToUsage(int argc, char* argv[], const std::string& usage, bool fits)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage.c_str(), stdout);
        return 0;
    }
    if (fits)
        return std::nullopt;
    std::fputs(usage.c_str(), stderr);
    return 2;
}

} // namespace tools
