// Port manager and facade: ids, shared ports and their counts, refusals, unknown ids, the
// printer-port hook, per-port trace files and the "trace.bin" dump trace.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CPortFacade.h"
#include "CPortInterface.h"
#include "CPortListMng.h"
#include "CQVMParser.h"
#include "CQVMQueue.h"
#include "loopback_printer.h"
#include "TestScriptedPort.h"
#include "TestTraceHome.h"
#include "XTrace.h"
#include "test_env.h"

namespace {

// A serial-style port for the manager's bookkeeping: the COM name is its physical name.
struct ComStandIn : ScriptedPort {
    // Cuts the name at the first colon: "COM3:9600" gives the physical name "COM3", while "COM2"
    // has no colon and stays whole. It accepts every name, so a refused serial name such as
    // "ttyS0" cannot have been turned down here.
    bool CreateDeviceOption(int, const XStringW& name) override {
        const int colon = name.Find(L":", 0);
        m_physicalPortName = colon < 0 ? name : name.Left(colon);
        return true;
    }
};
// Matches the PortCreator signature. The manager keeps its ports in unique_ptr, so the object made
// here is deleted by the manager and not by a test.
CPortInterface* MakeComStandIn(int) {
    return new ComStandIn();
}

// Globals because PrinterPortMover takes plain function pointers, which cannot carry state. They
// outlive a test, so a test that checks them clears them first.
std::vector<std::wstring> g_moves, g_restores;
bool RecordMove(const XStringW& n) {
    g_moves.push_back(n.c_str());
    return true;
}
bool RecordRestore(const XStringW& n) {
    g_restores.push_back(n.c_str());
    return true;
}
// TearDown destroys the manager before it puts the default mover back, so the manager meets this
// null release and has to accept it.
const CPortListMng::PrinterPortMover kRecorder = {RecordMove, RecordRestore, nullptr};

// Each test starts with a fresh manager (ids from 100) and leaves none behind.
class PortManager : public ::testing::Test {
protected:
    void SetUp() override {
        CPortListMng::DestroyInstance();
        CPortListMng::SetPortCreator(PORTTYPE_SERIAL, MakeComStandIn);
        mng = CPortListMng::GetInstance();
    }
    // Asks GetInstance again instead of using mng, which may point to a deleted manager; if none
    // exists, a new one with no ports is made. A test that forgets a Remove fails here.
    void TearDown() override {
        // A facade's destructor may have taken the manager along.
        EXPECT_EQ(0, CPortListMng::GetInstance()->GetPortCount());
        // The creator and the mover are set through static calls and would carry over to later
        // tests, so both are put back as well.
        CPortListMng::DestroyInstance();
        CPortListMng::SetPortCreator(PORTTYPE_SERIAL, nullptr);
        CPortListMng::SetPrinterPortMover(nullptr);
    }
    // Not owned, and dangling once the manager is destroyed; a test that causes this fetches the
    // pointer again before using it.
    CPortListMng* mng = nullptr;
};

// Returns full paths, or an empty list when nothing matches or the folder cannot be searched.
std::vector<std::wstring> FilesLike(const std::wstring& dir, const wchar_t* pattern) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return out;
    // FindFirstFileW has already filled in the first match, so the entry is stored before the next
    // one is asked for.
    do
        out.push_back(dir + L"\\" + fd.cFileName);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

}  // namespace

TEST_F(PortManager, GivesIdsFrom100AndNeverReusesThem) {
    EXPECT_EQ(100, mng->Create(PORTTYPE_SERIAL, XStringW(L"COM1:9600")));
    EXPECT_EQ(101, mng->Create(PORTTYPE_NETWORK, XStringW(L"10.0.0.1")));
    // The port was created once, so one Remove deletes it. Id 100 is free then, yet the next
    // Create gives 102.
    EXPECT_EQ(0, mng->Remove(100));
    EXPECT_EQ(102, mng->Create(PORTTYPE_SERIAL, XStringW(L"COM2")));
    EXPECT_EQ(0, mng->Remove(101));
    EXPECT_EQ(0, mng->Remove(102));
    // A new manager starts again at 100.
    CPortListMng::DestroyInstance();
    mng = CPortListMng::GetInstance();
    EXPECT_EQ(100, mng->Create(PORTTYPE_SERIAL, XStringW(L"COM1")));
    EXPECT_EQ(0, mng->Remove(100));
}

TEST_F(PortManager, SharesOnePortObjectPerName) {
    const int id = mng->Create(PORTTYPE_SERIAL, XStringW(L"COM1:9600"));
    EXPECT_EQ(id, mng->Create(PORTTYPE_SERIAL, XStringW(L"COM1:9600")));
    // The whole name is the key, settings included: both names mean COM1, but "COM1:19200" gets a
    // port object and an id of its own.
    EXPECT_NE(id, mng->Create(PORTTYPE_SERIAL, XStringW(L"COM1:19200")));  // another name
    EXPECT_EQ(2, mng->FindPort(id)->m_nCreateCount);
    EXPECT_EQ(1, mng->Remove(id));
    EXPECT_NE(nullptr, mng->FindPort(id));
    EXPECT_EQ(0, mng->Remove(id));
    EXPECT_EQ(nullptr, mng->FindPort(id));
    // The second name was created right after the first, so its id is id + 1.
    EXPECT_EQ(0, mng->Remove(id + 1));
}

TEST_F(PortManager, RefusesNamesAndTypesOfNoPortKind) {
    const TraceHome home(false);
    struct Case {
        int type;
        const wchar_t* name;
    };
    // Lower-case "com3" is refused because names are matched by case. Type 3 sets two type bits at
    // once (1 and 2), and 128 lies above the highest type in the tag table below, 64.
    const Case refused[] = {
        {PORTTYPE_BLUETOOTH_LE, L"BLE1"},
        {PORTTYPE_SERIAL, L"ttyS0"},
        {PORTTYPE_BLUETOOTH, L"com3"},
        {PORTTYPE_PARALLEL, L"PRN"},
        {3, L"10.0.0.1"},
        {128, L"X"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(0, mng->Create(c.type, XStringW(c.name))) << c.type;
    EXPECT_EQ(0, mng->Create(PORTTYPE_NETWORK, XStringW()));
    EXPECT_EQ(0, mng->GetPortCount());
    // The refusals of a tag "Port" went to trace 1.
    std::wstring text;  // one file per minute
    for (const std::wstring& f : FilesLike(home.LogDir(), L"Port_*.log"))
        text += Utf16File(f);
    size_t n = 0;
    // Each search starts one character after the last hit, so every line is counted once. Seven
    // creates were refused but six lines are expected: one refusal does not land in a "Port_"
    // file.
    for (size_t at = text.find(L"strPort is empty or invalid string."); at != std::wstring::npos;
         at = text.find(L"strPort is empty or invalid string.", at + 1))
        ++n;
    EXPECT_EQ(6u, n);
}

TEST_F(PortManager, UnknownIdsGiveTheirFailureResults) {
    CQVMQueue q;
    EXPECT_EQ(0, mng->OpenPort(555));
    EXPECT_EQ(-1, mng->ClosePort(555));
    EXPECT_EQ(0, mng->Read(555, q, 10, 10));
    // Puts a byte in the queue, so the 0 from Write comes from the unknown id and not from having
    // nothing to send.
    q.Write(1, "x");
    EXPECT_EQ(0, mng->Write(555, q));
    EXPECT_EQ(0, mng->Remove(555));
    mng->SetConnectMode(555, 2);  // nothing to store
}

TEST_F(PortManager, CountsOpensAndKeepsDeviceZeroForTheOtherOpens) {
    CPortListMng::SetPrinterPortMover(&kRecorder);
    g_moves.clear();
    g_restores.clear();
    const int id = mng->Create(PORTTYPE_SERIAL, XStringW(L"COM3:9600"));
    mng->SetConnectMode(id, CONNECT_MODE_PRINTER);
    // Stays valid through both closes, since closing does not delete a port; only the last Remove
    // does.
    CPortInterface* port = mng->FindPort(id);
    EXPECT_EQ(1, mng->OpenPort(id));
    EXPECT_EQ(2, mng->OpenPort(id));
    ASSERT_NE(nullptr, port->GetParser());
    EXPECT_TRUE(port->GetParser()->IsUseDevice(0));
    EXPECT_EQ(1, mng->ClosePort(id));
    // The remaining open still reads through device id 0.
    EXPECT_TRUE(port->m_bOpen);
    EXPECT_TRUE(port->GetParser()->IsUseDevice(0));
    // The text is 10 characters long, the number of bytes the Read below asks for and expects.
    static_cast<ScriptedPort*>(port)->Deliver("still here");
    CQVMQueue q;
    EXPECT_EQ(10, mng->Read(id, q, 10, 1000));
    EXPECT_EQ(0, mng->ClosePort(id));
    EXPECT_FALSE(port->m_bOpen);
    EXPECT_EQ(nullptr, port->GetParser());
    EXPECT_EQ(0, mng->ClosePort(id));  // closes once more, harmlessly
    // Windows printers moved off COM3 at the first open, given back once at the last close.
    EXPECT_EQ(std::vector<std::wstring>{L"COM3"}, g_moves);
    EXPECT_EQ(std::vector<std::wstring>{L"COM3"}, g_restores);
    EXPECT_EQ(0, mng->Remove(id));
}

TEST_F(PortManager, AFailedOpenLeavesNothingBehind) {
    CPortListMng::SetPrinterPortMover(&kRecorder);
    g_moves.clear();
    // Nothing listens on this loopback port; the address never reaches the printer hook.
    {
        // The inner scope makes the facade's destructor run before HasInstance is checked. Until
        // then mng is still usable.
        CPortFacade facade;
        facade.SetUsePing(false);
        EXPECT_FALSE(facade.Open(PORTTYPE_NETWORK, XStringW(L"127.0.0.1:1")));
        EXPECT_FALSE(facade.IsOpened());
        EXPECT_EQ(0, mng->GetPortCount());
        EXPECT_TRUE(facade.Close());
    }
    // The facade's destructor took the empty manager along.
    EXPECT_FALSE(CPortListMng::HasInstance());
    EXPECT_TRUE(g_moves.empty());
    mng = CPortListMng::GetInstance();
    {
        CPortFacade facade;
        EXPECT_FALSE(facade.Open(PORTTYPE_NETWORK, XStringW(L"printer.local")));
        EXPECT_FALSE(facade.Open(PORTTYPE_BLUETOOTH_LE, XStringW(L"x")));
    }
    mng = CPortListMng::GetInstance();
}

TEST_F(PortManager, WritesPortTracesAndDumpsWithTraceBin) {
    // Declared first and so destroyed last, after the facade and the printer have finished.
    const TraceHome home(true);
    LoopbackPrinter printer;
    const std::wstring name = L"127.0.0.1:" + std::to_wstring(printer.Port());
    CPortFacade facade;
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, XStringW(name.c_str())));
    const int id = facade.GetPortId();
    EXPECT_EQ(100, id);
    CQVMQueue q;
    q.Write(7, "PAYLOAD");
    // Writes through the manager with the facade's id, which works because both use the same port
    // object.
    EXPECT_EQ(7, mng->Write(id, q));
    ASSERT_TRUE(printer.WaitForData(7, kPatienceMs));

    // Names and contents are read before Close, which ends both traces: 100 for the text and 10100
    // for the dump.
    const std::wstring traceName = XTrace::CurrentFileName(id).c_str();
    const std::wstring dumpName = XTrace::CurrentFileName(id + 10000).c_str();
    EXPECT_EQ(0u, traceName.find(L"PortNet_")) << traceName;
    EXPECT_EQ(0u, dumpName.find(L"NetPRN_")) << dumpName;
    // The extension ".bin" has 4 characters, so finding it at size - 4 means that the name ends
    // with it.
    EXPECT_EQ(dumpName.size() - 4, dumpName.rfind(L".bin"));
    const std::wstring text = Utf16File(TraceFilePath(id));
    EXPECT_NE(std::wstring::npos, text.find(L"- new created id : 100"));
    EXPECT_NE(std::wstring::npos, text.find(L"-success portId : 100"));
    const std::string dump = BinaryFile(TraceFilePath(id + 10000));
    EXPECT_NE(std::string::npos, dump.find("PAYLOAD"));
    facade.Close();
    EXPECT_FALSE(XTrace::IsEnabled(id + 10000, 1));
    EXPECT_FALSE(XTrace::IsEnabled(id, 1));
}

TEST_F(PortManager, NoDumpTraceWithoutTraceBin) {
    const TraceHome home(false);
    LoopbackPrinter printer;
    const std::wstring name = L"127.0.0.1:" + std::to_wstring(printer.Port());
    CPortFacade facade;
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, XStringW(name.c_str())));
    EXPECT_TRUE(XTrace::IsEnabled(facade.GetPortId(), 1));  // trace.txt raises level 0 to 1
    EXPECT_FALSE(XTrace::IsEnabled(facade.GetPortId() + 10000, 1));
    facade.Close();
}

// Needs no fixture: both functions are static and work from their arguments without a manager.
TEST(PortManagerTags, TagAndDumpNameFollowTypeAndName) {
    struct Case {
        int type;
        const wchar_t* name;
        const wchar_t* tag;
        const wchar_t* dump;
    };
    // The tag depends on type and name: "COM" may stand anywhere in it ("xCOMy") but must be upper
    // case. The dump name follows the type alone, so type 4 gives "BtPRN" for "COM4" and "BT"
    // alike. Type 96 is 32 + 64, no single kind, and gets the general names even with "COM1".
    const Case cases[] = {
        {1, L"10.0.0.1", L"PortNet", L"WiPRN"},
        {2, L"10.0.0.1", L"PortNet", L"NetPRN"},
        {4, L"COM4", L"PortCom", L"BtPRN"},
        {4, L"BT", L"Port", L"BtPRN"},
        {8, L"x", L"Port", L"BlePRN"},
        {16, L"USB01:", L"PortUsb", L"UsbPRN"},
        {32, L"xCOMy", L"PortCom", L"ComPRN"},
        {32, L"com1", L"Port", L"ComPRN"},
        {64, L"LPT1:", L"PortLpt", L"LptPRN"},
        {64, L"lpt1", L"Port", L"LptPRN"},
        {0, L"a", L"Port", L"PRN"},
        {96, L"COM1", L"Port", L"PRN"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CPortListMng::GetPortTag(c.type, XStringW(c.name)) == c.tag)
            << c.type << " " << c.name;
        EXPECT_TRUE(CPortListMng::GetTracePrefix(c.type) == c.dump) << c.type;
    }
}
