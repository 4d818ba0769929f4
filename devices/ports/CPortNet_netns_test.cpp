// Network port against a printer that answers TCP but not ping, inside the namespaces of
// netns-run (the "ports" scenario of tests/fixtures/netns_driver.sh makes the printer
// namespace ignore ICMP echo and starts a fake printer that drains port 9100 there): the
// port goes off-line (2003) and reports it.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CPortFacade.h"
#include "CPortInterface.h"
#include "CPortListMng.h"
#include "CQVMParser.h"
#include "loopback_printer.h"
#include "TestPowerLog.h"
#include "test_env.h"

namespace {

std::wstring PrinterAddress() {
    wchar_t buf[64] = {0};
    GetEnvironmentVariableW(L"NETNS_PRINTER_ADDR", buf, 64);
    return buf;
}

}  // namespace

TEST(NetPortNamespace, APrinterThatIgnoresPingGoesOffLine) {
    ASSERT_TRUE(testenv::OnlyTestNetworks())
        << "refusing to reach a network outside the test namespaces";
    const std::wstring address = PrinterAddress();
    ASSERT_EQ(0u, address.find(L"10.231.")) << "run through netns-run";

    CPortFacade facade;
    ASSERT_TRUE(facade.Open(PORTTYPE_NETWORK, XStringW(address.c_str())));  // TCP 9100 answers
    CPortInterface* port = CPortListMng::GetInstance()->FindPort(facade.GetPortId());
    ASSERT_NE(nullptr, port);
    EXPECT_TRUE(port->IsConnected());
    PowerLog log;
    port->GetParser()->SetPowerCallbackCtx(0, PowerLog::OnPower, &log);

    // Three echoes of up to 2000 ms each, then the off-line report.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(WaitUntil([&] { return log.Has(0); }, kPatienceMs));
    const DWORD took = GetTickCount() - start;
    EXPECT_EQ(PORTSTAT_OFFLINE, port->GetStatus());
    EXPECT_FALSE(port->IsConnected());
    EXPECT_GE(took, 4000u);
    EXPECT_FALSE(log.Has(1));
    facade.Close();
}
