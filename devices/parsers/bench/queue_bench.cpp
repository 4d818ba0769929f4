// Queue benchmark: the read thread's cost of data that nobody reads, against its size.
// For each size it prints the milliseconds of
// - a gateway stream of 4,097-byte packets for one device id without a reader, fed in
//   4,096-byte reads (the queue is bounded; the bytes it holds at the end are shown),
// - the same stream for device 0, whose queue the port's Read drains (unbounded here,
//   since nothing reads it during the run),
// - 4 KiB appends to one byte queue (doubling growth),
// - the same appends with growth by exactly what is missing, the former rule (only up to
//   16 MiB: it takes the square of the size).
// Not a test: it prints figures.
//   queue_bench.exe [LARGEST_MIB]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CHubletParser.h"
#include "CQVMQueue.h"
#include "HubletPacket.h"

namespace {

const int kPacketBytes = 4097;
const int kReadBytes = 4096;
const int kAppendBytes = 4096;
const int kExactLimitMiB = 16;

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<uint8_t> GatewayStream(int deviceId, size_t bytes) {
    const int payload = kPacketBytes - kHubletHeaderSize;
    std::vector<uint8_t> stream;
    stream.reserve(bytes + kPacketBytes);
    while (stream.size() < bytes) {
        const uint8_t header[kHubletHeaderSize] = {'Q',
                                                   'V',
                                                   'M',
                                                   static_cast<uint8_t>(deviceId),
                                                   static_cast<uint8_t>(payload >> 8),
                                                   static_cast<uint8_t>(payload & 0xFF)};
        stream.insert(stream.end(), header, header + kHubletHeaderSize);
        stream.insert(stream.end(), payload, 'D');  // 'D': no control letter for device 0
    }
    return stream;
}

// Milliseconds to feed the stream; held: the device's queue bytes afterwards.
double FeedGateway(int deviceId, size_t bytes, int& held) {
    const std::vector<uint8_t> stream = GatewayStream(deviceId, bytes);
    CHubletParser parser;
    const double start = Now();
    for (size_t at = 0; at < stream.size(); at += kReadBytes) {
        const size_t n = stream.size() - at < kReadBytes ? stream.size() - at : kReadBytes;
        parser.Parse(stream.data() + at, static_cast<int>(n));
    }
    const double ms = Now() - start;
    held = parser.GetDataQueue(deviceId)->GetCount();
    return ms;
}

double Appends(size_t bytes, bool exact) {
    std::vector<uint8_t> block(kAppendBytes, 0x5A);
    CQVMQueue queue;
    const double start = Now();
    for (size_t total = 0; total < bytes; total += kAppendBytes) {
        if (exact && queue.GetCapacity() < queue.GetCount() + kAppendBytes)
            queue.Grow(kAppendBytes);
        queue.Write(kAppendBytes, block.data());
    }
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? atoi(argv[1]) : 64;
    printf("| data | unread gateway device: ms | held at the end | gateway device 0: ms | "
           "queue appends, doubling: ms | exact growth (former rule): ms |\n");
    printf("|---|---|---|---|---|---|\n");
    for (int mib = 8; mib <= largest; mib *= 2) {
        const size_t bytes = static_cast<size_t>(mib) << 20;
        int heldUnread = 0, heldZero = 0;
        const double unread = FeedGateway(3, bytes, heldUnread);
        const double zero = FeedGateway(0, bytes, heldZero);
        const double doubling = Appends(bytes, false);
        char exact[32] = "-";
        if (mib <= kExactLimitMiB)
            snprintf(exact, sizeof(exact), "%.0f", Appends(bytes, true));
        printf("| %d MiB | %.0f | %d | %.0f | %.0f | %s |\n", mib, unread, heldUnread, zero,
               doubling, exact);
        fflush(stdout);
    }
    return 0;
}
