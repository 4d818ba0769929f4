// The TCP spooler's verdict against each printer behaviour (a benchmark-style run, not a
// test): N sends each over 127.0.0.1 and ::1, printing how many ended in each verdict (it
// must be one verdict N times), the first message, and the time of the sends. The printers
// that keep a send waiting (never closes, reads slowly) are sent to all at once.
//   tcp_verdict_bench.exe [--tries N] [--slow-bytes BYTES] [--family 4|6]
#include "ScriptedPrinter.h"
#include "SpoolerInterface.h"
#include "VerdictRow.h"

#include <iphlpapi.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
using Outcome = SendOutcome;

Outcome SendOnce(const std::string& address, const std::string& job) {
    Outcome o;
    const DWORD start = GetTickCount();
    std::unique_ptr<TcpSpooler> sink(TcpSpooler::FromAddress(OString::FromUtf8(address)));
    bool taken = sink->StartDocument(L"bench");
    if (taken) {
        sink->SetJobBytes(job.size());
        taken = sink->WriteData(job.data(), job.size()) && sink->EndDocument();
    }
    o.ms = GetTickCount() - start;
    o.text = taken ? sink->GetNoteText().ToUtf8() : sink->GetErrorText().ToUtf8();
    o.verdict = VerdictOf(taken, o.text);
    return o;
}

// How long one look-up of the system's IPv6 TCP table takes, with and without its owners.
void TableTimes() {
    std::vector<char> table(4 << 20);
    for (int owners = 1; owners >= 0; --owners) {
        const DWORD start = GetTickCount();
        for (int i = 0; i < 5; ++i) {
            ULONG size = static_cast<ULONG>(table.size());
            if (owners)
                GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET6, TCP_TABLE_OWNER_PID_ALL,
                                    0);
            else
                GetTcp6Table(reinterpret_cast<MIB_TCP6TABLE*>(table.data()), &size, FALSE);
        }
        std::printf("IPv6 TCP table %s: %.1f ms a look-up\n",
                    owners ? "with owners (GetExtendedTcpTable, as before)"
                           : "without owners (GetTcp6Table)",
                    (GetTickCount() - start) / 5.0);
    }
}
}  // namespace

int main(int argc, char** argv) {
    int tries = 50;
    size_t slowBytes = 4u << 20;
    std::vector<int> families = {AF_INET, AF_INET6};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--family")
            families = {std::atoi(argv[i + 1]) == 6 ? AF_INET6 : AF_INET};
        else if (arg == "--tries")
            tries = std::atoi(argv[i + 1]);
        else if (arg == "--slow-bytes")
            slowBytes = std::strtoull(argv[i + 1], nullptr, 10);
    }
    using P = ScriptedPrinter;
    const struct {
        P::Behaviour behaviour;
        size_t bytes;
        bool together;          // sent to all at once (each waits seconds)
        int receiveBuffer = 0;  // the printer's SO_RCVBUF (0: the system's)
    } cases[] = {
        {P::ResetAtAccept, 130, false},
        {P::CloseAtAccept, 130, false},
        {P::ReadHalfAndReset, 130, false},
        {P::ReadAllButOneAndReset, 130, false},
        {P::ReadAllButOneAndReset, 1900000, false},
        {P::ReadJobAndClose, 130, false},
        {P::ReadAllAndWaitForClose, 130, false},
        {P::NeverClose, 130, true},
        {P::ReadSlowly, slowBytes, true, 16384},
        {P::ReadSlowly, slowBytes, true},
    };
    std::printf("%-9s %-34s %9s  %-28s %7s %7s %7s\n", "address", "printer", "bytes", "verdicts",
                "min ms", "med ms", "max ms");
    TableTimes();
    for (int family : families) {
        const char* name = family == AF_INET ? "127.0.0.1" : "::1";
        for (const auto& c : cases) {
            const std::string job(c.bytes, 'j');
            P printer(family, c.behaviour, c.bytes, 2048, 100, c.receiveBuffer);
            std::vector<Outcome> outcomes(static_cast<size_t>(tries));
            if (c.together) {
                std::vector<std::thread> senders;
                for (Outcome& o : outcomes)
                    senders.emplace_back([&] { o = SendOnce(printer.Address(), job); });
                for (std::thread& t : senders)
                    t.join();
            } else {
                for (Outcome& o : outcomes)
                    o = SendOnce(printer.Address(), job);
            }
            std::string what = P::Name(c.behaviour);
            if (c.behaviour == P::ReadSlowly)
                what += c.receiveBuffer ? " 2 KB/0.1 s, 16 KB buffer" : " 2 KB/0.1 s";
            PrintVerdictRow(name, what.c_str(), c.bytes, outcomes, "(no message)");
        }
    }
    TableTimes();
    return 0;
}
