#pragma once
// The system's socket declarations, for the files every system shares (Winsock).
#include <winsock2.h>
#include <ws2tcpip.h>
