// One row of the send-verdict benchmarks: how many sends ended in each verdict, the first
// one's text, and their times (fewest, median, most milliseconds).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct SendOutcome {
    std::string verdict, text;
    DWORD ms = 0;
};

// The verdict a send's answer and its text (error, note or log line) name.
inline std::string VerdictOf(bool taken, const std::string& text) {
    if (taken)
        return text.find("never confirmed") != std::string::npos ? "taken, never confirmed"
                                                                 : "taken";
    return text.find(" reset the connection ") != std::string::npos ? "reset"
           : text.find(" took no data ") != std::string::npos       ? "stalled"
                                                                    : "failed";
}

inline void PrintVerdictRow(const char* where, const char* behaviour, size_t bytes,
                            const std::vector<SendOutcome>& all, const char* noText) {
    std::map<std::string, int> counts;
    std::vector<DWORD> times;
    for (const SendOutcome& o : all) {
        ++counts[o.verdict];
        times.push_back(o.ms);
    }
    std::sort(times.begin(), times.end());
    std::string verdicts;
    for (const auto& [verdict, count] : counts)
        verdicts += (verdicts.empty() ? "" : ", ") + verdict + " " + std::to_string(count) + "/" +
                    std::to_string(all.size());
    std::printf("%-9s %-34s %9zu  %-28s %7lu %7lu %7lu\n", where, behaviour, bytes,
                verdicts.c_str(), times.front(), times[times.size() / 2], times.back());
    std::printf("%9s %s\n", "", all.front().text.empty() ? noText : all.front().text.c_str());
    std::fflush(stdout);
}
