// Export macro and the few types shared by every header of the driver framework core.
// The framework layers exchange C++ objects and exceptions across DLLs, so classes are
// exported whole; every module links the C++ runtime as DLLs (one heap, one unwinder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(PELLMAR_CORE_BUILD)
#define PELLMAR_CORE_API __declspec(dllexport)
#else
#define PELLMAR_CORE_API __declspec(dllimport)
#endif

// A growable run of bytes: graphics buffers, job data, printer replies.
using ByteBuffer = std::vector<uint8_t>;
