// Device access's verdict on a file and an action's job against each printer behaviour (a
// benchmark-style run, not a test): a printer of the spooler on 127.0.0.1 for each, then N
// calls of DAL_Printer_SendFile with a file of the job's size and N of DAL_Printer_Action
// (calibrate, 9), printing how many ended in each verdict (it must be one verdict N times,
// read from the log and the action's answer), the first log line, and the time of the calls.
// Run it in a prefix of its own (its spooler gets the printers, removed again at the end).
//   device_access_bench.exe [--tries N] [--slow-tries N] [--slow-bytes BYTES]
// Winsock before anything that includes windows.h (the loopback printer needs it).
#include <winsock2.h>

#include "ConfigModuleHost.h"
#include "KestrionSpool.h"
#include "ScriptedPrinter.h"
#include "VerdictRow.h"
#include "prtui.h"

#include "PrinterModel.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {
const wchar_t kModel[] = L"QZ Default ZPL";

using Outcome = SendOutcome;

std::vector<std::string> NewLines(prtui* ui, int& seen) {
    OStringArray events;
    ui->GetPrtUILog()->GetEvents(events);
    std::vector<std::string> lines;
    for (int i = seen; i < events.GetCount(); ++i)
        lines.push_back(events[i].ToUtf8());
    seen = events.GetCount();
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    int tries = 50, slowTries = 2;
    size_t slowBytes = 4u << 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--tries")
            tries = std::atoi(argv[i + 1]);
        else if (arg == "--slow-tries")
            slowTries = std::atoi(argv[i + 1]);
        else if (arg == "--slow-bytes")
            slowBytes = std::strtoull(argv[i + 1], nullptr, 10);
    }
    ConfigModuleHost host;
    if (!host.DAL_Printer_Open) {
        std::fprintf(stderr, "device_access_bench: the configuration module did not load\n");
        return 1;
    }
    using P = ScriptedPrinter;
    const struct {
        P::Behaviour behaviour;
        size_t bytes;  // of the file sent
        bool slow;     // seconds a call: slowTries calls
    } cases[] = {
        {P::ResetAtAccept, 130, false},    {P::CloseAtAccept, 130, false},
        {P::ReadHalfAndReset, 130, false}, {P::ReadAllButOneAndReset, 130, false},
        {P::ReadJobAndClose, 130, false},  {P::ReadAllAndWaitForClose, 130, false},
        {P::NeverClose, 130, true},        {P::ReadSlowly, slowBytes, true},
    };
    std::printf("%-8s %-34s %8s  %-28s %7s %7s %7s\n", "call", "printer on 127.0.0.1", "bytes",
                "verdicts", "min ms", "med ms", "max ms");
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    size_t actionBytes = 0;  // the size of calibrate's job, read by a printer first
    for (const auto& c : cases) {
        // An action's job is of its own size: a printer that reads "the job" reads that.
        const std::string file(c.bytes, 'f');
        const std::wstring path = std::wstring(folder) + L"device_access_bench.zpl";
        std::ofstream(OString(path).ToUtf8().c_str(), std::ios::binary) << file;
        for (int call = actionBytes ? 0 : -1; call < 2; ++call) {
            P printer(AF_INET, call == -1 ? P::ReadAllAndWaitForClose : c.behaviour,
                      call == 0 ? c.bytes : actionBytes);
            const std::wstring name = L"Bench printer " + std::to_wstring(GetCurrentProcessId());
            const std::wstring port = L"127.0.0.1:" + std::to_wstring(printer.Port());
            if (kestrion::InstallPrinter(name, kModel, port, false) != 0) {
                std::fprintf(stderr, "device_access_bench: cannot add a printer\n");
                return 1;
            }
            PrinterInfo info;
            info.PrinterName = name;
            prtui* ui = host.DAL_Printer_Open(&info);
            if (!ui) {
                std::fprintf(stderr, "device_access_bench: no UI object\n");
                kestrion::RemovePrinter(name);
                return 1;
            }
            int seen = 0;
            NewLines(ui, seen);
            if (call == -1) {
                host.DAL_Printer_Action(ui, 9);
                host.DAL_Printer_Close(ui);
                kestrion::RemovePrinter(name);
                actionBytes = printer.LastRead();
                std::printf("calibrate's job: %zu bytes\n", actionBytes);
                continue;
            }
            std::vector<Outcome> outcomes(static_cast<size_t>(c.slow ? slowTries : tries));
            for (Outcome& o : outcomes) {
                const DWORD start = GetTickCount();
                bool taken = true;
                if (call == 0)
                    host.DAL_Printer_SendFile(ui, path.c_str());
                else
                    taken = host.DAL_Printer_Action(ui, 9);
                o.ms = GetTickCount() - start;
                const std::vector<std::string> lines = NewLines(ui, seen);
                if (call == 0)
                    taken =
                        lines.empty() || lines.front().find("did not take") == std::string::npos;
                o.text = lines.empty() ? std::string() : lines.front();
                o.verdict = VerdictOf(taken, o.text);
            }
            host.DAL_Printer_Close(ui);
            kestrion::RemovePrinter(name);
            std::string what = P::Name(c.behaviour);
            if (c.behaviour == P::ReadSlowly)
                what += " (2 KB / 0.1 s)";
            PrintVerdictRow(call == 0 ? "SendFile" : "Action 9", what.c_str(),
                            call == 0 ? c.bytes : actionBytes, outcomes, "(log empty)");
        }
        DeleteFileW(path.c_str());
    }
    return 0;
}
