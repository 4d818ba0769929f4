// Import/export marker of the framework's configuration base library.
#pragma once

#ifdef PELLMAR_CONFIGBASE_BUILD
#define PELLMAR_CONFIGBASE_API __declspec(dllexport)
#else
#define PELLMAR_CONFIGBASE_API __declspec(dllimport)
#endif
