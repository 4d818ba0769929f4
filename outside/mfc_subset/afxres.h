// Standard command ids of the class-library stand-in.
#pragma once

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif
