#pragma once
/* How the entry points of our loadable components are declared: the platform's standard
 * callee-cleans convention (stdcall on Windows) and exported from the module. C and C++. */

#ifdef _WIN32
#define ZV_CALLCONV __stdcall
#define ZV_EXPORTED __declspec(dllexport)
#else
#define ZV_CALLCONV
#define ZV_EXPORTED __attribute__((visibility("default")))
#endif
