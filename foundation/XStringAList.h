// XStringAList lives with XStringWList (one family, one file).
#pragma once
#include "XStringWList.h"
