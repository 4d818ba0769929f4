// Export macro of the framework's printing base DLL.
#pragma once

#if defined(PELLMAR_PRINT_BUILD)
#define PELLMAR_PRINT_API __declspec(dllexport)
#else
#define PELLMAR_PRINT_API __declspec(dllimport)
#endif
