// Compiled once per build and shared by every test program: GoogleTest and the standard headers
// most tests include take a quarter to a third of a test file's compile time when parsed anew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
