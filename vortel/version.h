// VORTEL's version, as its banner shows it.  The packages take it from here
// (packaging/CMakeLists.txt), the tests too.
#pragma once
#define VORTEL_VERSION "3.5"
