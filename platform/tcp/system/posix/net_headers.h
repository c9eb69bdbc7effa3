#pragma once
// The system's socket declarations, for the files every system shares (BSD sockets).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
