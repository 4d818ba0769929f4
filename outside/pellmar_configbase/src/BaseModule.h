// This library's own module handle (its string table and dialog templates live there).
#pragma once

#include <windows.h>

HMODULE ConfigBaseModule();
